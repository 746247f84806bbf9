-- Shared by the Ardour session scripts: prepended to each before it runs.
io.stdout:setvbuf ("no")

local WORK = os.getenv ("TOLVEK_ARDOUR_WORK") or error ("TOLVEK_ARDOUR_WORK is not set")
local SESSION_DIR = WORK .. "/session"
local SESSION_NAME = "tolvek"
local TRACK_NAME = "T"

-- Exiting while the engine still runs races Ardour's static teardown
-- against its process thread (a crash inside the tempo map): stop it first.
local function quit (status)
	AudioEngine:stop (false)
	os.exit (status)
end

local function fail (message)
	print ("FAIL: " .. message)
	quit (1)
end

local function check (condition, message)
	if not condition then fail (message) end
	print ("ok: " .. message)
end

local function start_dummy_engine ()
	-- The dummy backend's "Sine Wave" device feeds a steady sine into every input.
	if AudioEngine:set_backend ("None (Dummy)", "", "") == nil then fail ("no dummy audio backend") end
	AudioEngine:set_device_name ("Sine Wave")
end

local function sleep_ms (ms)
	ARDOUR.LuaAPI.usleep (ms * 1000)
end

-- Index of the plug-in parameter Ardour lists under `name` (VST3 ids are
-- hashes; the names are what a user sees).
local function param_index (proc, name)
	local plugin = proc:to_insert ():plugin (0)
	local control = 0
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) then
			if plugin:parameter_is_input (j) and plugin:parameter_label (j) == name then return control end
			control = control + 1
		end
	end
	fail ("Ardour lists no parameter named '" .. name .. "'")
end

local function get_param (proc, name)
	return ARDOUR.LuaAPI.get_processor_param (proc, param_index (proc, name))
end

local function set_param (proc, name, normalised)
	if not ARDOUR.LuaAPI.set_processor_param (proc, param_index (proc, name), normalised) then
		fail ("could not set '" .. name .. "'")
	end
end

-- Loudest post-fader peak (dBFS) of each channel over ten meter readings.
local function track_peaks (track)
	local meter = track:peak_meter ()
	local left, right = -200, -200
	for _ = 1, 10 do
		left = math.max (left, meter:meter_level (0, ARDOUR.MeterType.MeterPeak))
		right = math.max (right, meter:meter_level (1, ARDOUR.MeterType.MeterPeak))
		sleep_ms (50)
	end
	return left, right
end

local function wait_for_latency (proc, expected)
	for _ = 1, 60 do
		if proc:signal_latency () == expected then return expected end
		sleep_ms (50)
	end
	return proc:signal_latency ()
end

-- Plain value to the normalised value VST3 hosts exchange, for the framework
-- ranges the plug-in declares (skew 1 = linear; a centre value gives the skew
-- that puts it mid-travel).
local function normalise (start, stop, plain, centre)
	local proportion = (plain - start) / (stop - start)
	if centre == nil then return proportion end
	local skew = math.log (0.5) / math.log ((centre - start) / (stop - start))
	return proportion ^ skew
end

-- The documented soft-knee static curve: gain change (dB) at level x.
local function curve_gain_db (x, threshold, ratio, knee)
	local overshoot = x - threshold
	if not (overshoot > -knee) then return 0 end
	local slope = 1 / ratio - 1
	if knee <= overshoot then return slope * overshoot end
	local inside = overshoot + knee / 2
	return slope * inside * inside / (2 * knee)
end

-- Heavy DIGITAL compression on module A: threshold -42 dB, ratio 8, hard
-- knee, fastest attack and slowest release so the envelope sits on the
-- crest's target (its ripple over a sine period stays below 0.02 dB).
local HEAVY = { threshold = -42, ratio = 8, knee = 0 }
local HEAVY_SETTINGS = {
	{ "A Digital Threshold", normalise (-60, 0, HEAVY.threshold) },
	{ "A Digital Ratio", normalise (1, 20, HEAVY.ratio, 4) },
	{ "A Digital Knee", normalise (0, 24, HEAVY.knee) },
	{ "A Digital Attack", normalise (0.05, 100, 0.05, 5) },
	{ "A Digital Release", normalise (10, 2000, 2000, 150) },
}

-- Tolerance for comparing track levels: the meter reads sample peaks of the
-- test sine (a few hundredths of a dB of spread between readings) and the
-- envelope ripple is below 0.02 dB; 0.25 dB leaves margin yet still catches a
-- ratio or threshold off by one step of a few tenths.
local LEVEL_TOLERANCE_DB = 0.25

local LEVELS_FILE = WORK .. "/levels.txt"

-- ---------------------------------------------------------------------------
