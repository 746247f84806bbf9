-- First process: a session with a stereo track and Tolvek on it; measure the
-- track with the plug-in bypassed, at its defaults and heavily compressing;
-- follow a latency change; save.
start_dummy_engine ()

if create_session (SESSION_DIR, SESSION_NAME, 48000) == nil then fail ("could not create a session in " .. SESSION_DIR) end

local tracks = Session:new_audio_track (2, 2, nil, 1, TRACK_NAME, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
if tracks:empty () then fail ("could not create a stereo track") end
local track = tracks:front ()
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

local proc = ARDOUR.LuaAPI.new_plugin (Session, "Tolvek", ARDOUR.PluginType.VST3, "")
if proc:isnil () then fail ("Ardour does not know Tolvek (VST3 scan cache missing or stale)") end
check (track:add_processor_by_index (proc, 0, nil, true) == 0, "Tolvek inserted on the track")

local plugin = proc:to_insert ():plugin (0)
check (plugin:parameter_count () == 97, "Ardour lists 97 parameters (got " .. plugin:parameter_count () .. ")")
for _, p in ipairs ({ { 0, "Bypass" }, { 5, "A Mode" }, { 50, "A Limiter Stereo Link" }, { 51, "B Mode" }, { 96, "B Limiter Stereo Link" } }) do
	check (plugin:parameter_label (p[1]) == p[2], "parameter " .. p[1] .. " is '" .. p[2] .. "' (got '" .. plugin:parameter_label (p[1]) .. "')")
end

check (wait_for_latency (proc, 203) == 203, "Ardour was told 203 samples of latency (got " .. proc:signal_latency () .. ")")
local default_l, default_r = settled_peaks (track, "at the defaults")

set_param (proc, "Bypass", 1)
local bypassed_l, bypassed_r = settled_peaks (track, "bypassed")
print (string.format ("bypassed: %.3f / %.3f dBFS, defaults: %.3f / %.3f dBFS", bypassed_l, bypassed_r, default_l, default_r))
check (bypassed_l > -40 and bypassed_l < 0 and math.abs (bypassed_l - bypassed_r) < 0.1, "the dummy sine reaches the track at a usable level")

-- At defaults (threshold -18, ratio 3, knee 6) a crest near -18 dBFS only
-- touches the knee: at most 0.5 dB of reduction.
local knee_only = curve_gain_db (bypassed_l, -18, 3, 6)
check (default_l <= bypassed_l + 0.05 and default_l >= bypassed_l + knee_only - LEVEL_TOLERANCE_DB,
	string.format ("defaults reduce by at most the knee's %.2f dB (got %.2f dB)", knee_only, default_l - bypassed_l))

set_param (proc, "Bypass", 0)
for _, s in ipairs (HEAVY_SETTINGS) do set_param (proc, s[1], s[2]) end
local heavy_l, heavy_r = settled_peaks (track, "compressing heavily")

local expected_drop = curve_gain_db (bypassed_l, HEAVY.threshold, HEAVY.ratio, HEAVY.knee)
print (string.format ("heavy: %.3f / %.3f dBFS, expected drop %.2f dB", heavy_l, heavy_r, expected_drop))
check (math.abs ((heavy_l - bypassed_l) - expected_drop) <= LEVEL_TOLERANCE_DB,
	string.format ("left drops by %.2f dB as the curve says (got %.2f dB)", expected_drop, heavy_l - bypassed_l))
check (math.abs ((heavy_r - bypassed_r) - expected_drop) <= LEVEL_TOLERANCE_DB,
	string.format ("right drops by %.2f dB as the curve says (got %.2f dB)", expected_drop, heavy_r - bypassed_r))

-- Module A to LIMITER and back: the DAW hears of both latency changes.
set_param (proc, "A Mode", 1)
check (wait_for_latency (proc, 718) == 718, "A in Limiter mode: Ardour was told 718 samples (got " .. proc:signal_latency () .. ")")
set_param (proc, "A Mode", 0)
check (wait_for_latency (proc, 203) == 203, "A back in Digital mode: Ardour was told 203 samples (got " .. proc:signal_latency () .. ")")

local levels = io.open (LEVELS_FILE, "w") or fail ("cannot write " .. LEVELS_FILE)
levels:write (string.format ("%.6f %.6f\n", bypassed_l, heavy_l))
levels:close ()

check (Session:save_state ("", false, false, false, false, false) == 0, "session saved")
quit (0)
