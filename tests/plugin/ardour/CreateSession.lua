-- Run by ardour7-lua: makes a session with the synth on a MIDI track, changes three of its parameters, lets
-- the engine run so that the changes reach the plug-in, writes every parameter's value to a file and saves.
-- SessionCommon.lua, in front of it, gives folder, name, valuesFile, fail and runAudioCycles.

-- Parameter index and the normalised value it is given: Volume, Filter Freq and Slide.
local changes = { [0] = 0.25, [10] = 0.3, [67] = 0.2 }

if not create_session (folder, name, 48000) then fail ("cannot create a session in " .. folder) end

local info = ARDOUR.LuaAPI.new_plugin_info ("Tarnwick Synth", ARDOUR.PluginType.VST3)
if info:isnil () then fail ("Ardour does not know the plug-in: its scan found nothing") end

local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                       ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1,
                                       "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if tracks:size () ~= 1 then fail ("no MIDI track was made") end

local synth = tracks:front ():nth_plugin (0)
if synth:isnil () or synth:display_name () ~= "Tarnwick Synth" then fail ("the track has no synth on it") end

for index, value in pairs (changes) do
    if not ARDOUR.LuaAPI.set_processor_param (synth, index, value) then fail ("cannot set parameter " .. index) end
end

runAudioCycles ()

local plugin = synth:to_insert ():plugin (0)
local out = io.open (valuesFile, "w")

for index = 0, plugin:parameter_count () - 1 do
    local value = ARDOUR.LuaAPI.get_processor_param (synth, index, true)

    if changes[index] ~= nil and math.abs (value - changes[index]) > 1.0e-4 then
        fail (string.format ("parameter %d is %g after it was set to %g", index, value, changes[index]))
    end

    out:write (string.format ("%d\t%.6f\t%s\n", index, value, plugin:parameter_label (index)))
end

out:close ()

if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end

close_session ()
print ("saved " .. plugin:parameter_count () .. " parameters")
