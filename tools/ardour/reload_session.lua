-- Second process: reopen the saved session and check that Tolvek came back
-- with its settings, and that they still shape the sound.
start_dummy_engine ()

local levels = io.open (LEVELS_FILE, "r") or fail ("no levels from the first run in " .. LEVELS_FILE)
local bypassed_db, heavy_db = levels:read ("n", "n")
levels:close ()
if heavy_db == nil then fail ("unreadable " .. LEVELS_FILE) end

if load_session (SESSION_DIR, SESSION_NAME) == nil then fail ("could not load the saved session") end

local track = Session:route_by_name (TRACK_NAME)
if track:isnil () then fail ("the saved session has no track '" .. TRACK_NAME .. "'") end
local proc = track:nth_plugin (0)
if proc:isnil () then fail ("the reloaded track has no plug-in") end
check (proc:name () == "Tolvek", "the track's plug-in is Tolvek (got '" .. proc:name () .. "')")

for _, s in ipairs (HEAVY_SETTINGS) do
	local value = get_param (proc, s[1])
	check (math.abs (value - s[2]) < 1e-4, string.format ("'%s' survived (%.6f, saved %.6f)", s[1], value, s[2]))
end
check (get_param (proc, "Bypass") == 0, "'Bypass' is off")
check (get_param (proc, "A Mode") == 0, "'A Mode' is Digital")
check (get_param (proc, "B Mode") == 1, "'B Mode' is still at its default, Limiter")

check (wait_for_latency (proc, 203) == 203, "Ardour was told 203 samples of latency (got " .. proc:signal_latency () .. ")")
local left, right = settled_peaks (track, "after the reload")
print (string.format ("reloaded: %.3f / %.3f dBFS (saved heavy %.3f, bypassed %.3f)", left, right, heavy_db, bypassed_db))
check (math.abs (left - heavy_db) <= LEVEL_TOLERANCE_DB and math.abs (right - heavy_db) <= LEVEL_TOLERANCE_DB,
	"the reloaded plug-in compresses the track as before saving")
quit (0)
