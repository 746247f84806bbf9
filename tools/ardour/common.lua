-- Shared by the Ardour session scripts: prepended to each before it runs.
io.stdout:setvbuf ("no")

local WORK = os.getenv ("TOLVEK_ARDOUR_WORK") or error ("TOLVEK_ARDOUR_WORK is not set")
local SESSION_DIR = WORK .. "/session"
local SESSION_NAME = "tolvek"
local TRACK_NAME = "T"

-- Leaves as a DAW does: the session closes first, which releases the
-- plug-in and ends the session's own threads, then the engine stops.
-- Exiting with either still running races Ardour's static teardown (seen:
-- the session's butler thread crashing inside the tempo map).
local function quit (status)
	if Session ~= nil then close_session () end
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
	-- The dummy backend's "Sine Wave 1K, 1/3 Oct" device feeds the same
	-- steady sines into the inputs on every run (both read -18.0002 dBFS in
	-- 100 runs of 100). Its "Sine Wave" device gives each input a sine of a
	-- new random period on each run, and a period of a few samples has no
	-- sample near the crest: that input's peaks then read low for the whole
	-- run (0.22 dB in one run of 200; 0.44 and 1.25 dB in failed runs).
	if AudioEngine:set_backend ("None (Dummy)", "", "") == nil then fail ("no dummy audio backend") end
	AudioEngine:set_device_name ("Sine Wave 1K, 1/3 Oct")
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

-- Waits are for conditions, never for fixed times: on a busy machine the
-- engine runs late and a fixed wait reads it before it has caught up. Each
-- wait polls every POLL_MS and gives up after WAIT_LIMIT_MS of polling.
local POLL_MS = 50
local WAIT_LIMIT_MS = 30000

-- Loudest post-fader peak (dBFS) of each channel over one window of ten
-- readings, both channels read at each.
local function window_peaks (meter)
	local left, right = -200, -200
	for _ = 1, 10 do
		left = math.max (left, meter:meter_level (0, ARDOUR.MeterType.MeterPeak))
		right = math.max (right, meter:meter_level (1, ARDOUR.MeterType.MeterPeak))
		sleep_ms (POLL_MS)
	end
	return left, right
end

-- The track's settled level: window peaks until SETTLED_WINDOWS windows in a
-- row agree within SETTLED_DB on both channels (the sine's sample peaks vary
-- by a few hundredths of a dB between windows); their mean per channel.
local SETTLED_WINDOWS = 3
local SETTLED_DB = 0.05

-- The mean of the last SETTLED_WINDOWS values once they agree; nil before.
local function settled (values)
	if #values < SETTLED_WINDOWS then return nil end
	if math.max (table.unpack (values)) - math.min (table.unpack (values)) > SETTLED_DB then return nil end
	local sum = 0
	for _, v in ipairs (values) do sum = sum + v end
	return sum / #values
end

local function push (values, v)
	table.insert (values, v)
	if #values > SETTLED_WINDOWS then table.remove (values, 1) end
end

local function settled_peaks (track, what)
	local meter = track:peak_meter ()
	local lefts, rights = {}, {}
	for _ = 1, WAIT_LIMIT_MS // (10 * POLL_MS) do
		local left, right = window_peaks (meter)
		push (lefts, left)
		push (rights, right)
		local l, r = settled (lefts), settled (rights)
		if l ~= nil and r ~= nil then return l, r end
	end
	fail (string.format ("the track's level %s never settled (last windows: left %s, right %s dBFS)", what,
		table.concat (lefts, " "), table.concat (rights, " ")))
end

local function wait_for_latency (proc, expected)
	for _ = 1, WAIT_LIMIT_MS // POLL_MS do
		if proc:signal_latency () == expected then return expected end
		sleep_ms (POLL_MS)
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
