-- What both session scripts begin with: session-test runs each with this in front of it.

local folder, name, valuesFile = os.getenv ("SESSION_FOLDER"), os.getenv ("SESSION_NAME"), os.getenv ("VALUES_FILE")

local function fail (message)
    print ("FAILED: " .. message)
    io.stdout:flush ()
    os.exit (1)
end

-- About a second of audio cycles: time for parameter changes to reach the plug-in, or for it to apply its
-- state on a thread of its own.
local function runAudioCycles ()
    for _ = 1, 100 do ARDOUR.LuaAPI.wait_for_process_callback (1, 1000) end
end

AudioEngine:set_backend ("None (Dummy)", "", "")
