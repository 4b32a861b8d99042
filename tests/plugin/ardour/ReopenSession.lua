-- Run by ardour7-lua after CreateSession.lua, in a process of its own: reopens the session and finds every
-- parameter of the synth as it was saved.
-- SessionCommon.lua, in front of it, gives folder, name, valuesFile, fail and runAudioCycles.

if not load_session (folder, name) then fail ("cannot open the session in " .. folder) end

local route = Session:route_by_name ("Synth")
if route:isnil () then fail ("the reopened session has no track Synth") end

local synth = route:nth_plugin (0)
if synth:isnil () or synth:display_name () ~= "Tarnwick Synth" then fail ("the reopened track has no synth") end

runAudioCycles ()

local plugin = synth:to_insert ():plugin (0)
local saved, count, problems = {}, 0, {}

for line in io.lines (valuesFile) do
    local index, value, label = line:match ("^(%d+)\t([^\t]+)\t(.*)$")
    saved[tonumber (index)] = { value = tonumber (value), label = label }
    count = count + 1
end

if plugin:parameter_count () ~= count then
    fail (string.format ("the plug-in has %d parameters, not %d", plugin:parameter_count (), count))
end

local function valueOf (index) return ARDOUR.LuaAPI.get_processor_param (synth, index, true) end
local filterFreq, modWheel

for index = 0, count - 1 do
    local label, value = plugin:parameter_label (index), valueOf (index)

    if label == "Filter Freq" then filterFreq = value end

    -- "Mod Wheel" stands for "Filter Freq"; the host hears of a change only from the one it moved.
    if label == "Mod Wheel" then
        modWheel = value
    elseif label ~= saved[index].label then
        table.insert (problems, string.format ("parameter %d is %s, not %s", index, label, saved[index].label))
    elseif math.abs (value - saved[index].value) > 1.0e-4 then
        table.insert (problems, string.format ("%s is %g, not %g as saved", label, value, saved[index].value))
    end
end

if modWheel == nil or filterFreq == nil or math.abs (modWheel - filterFreq) > 1.0e-4 then
    table.insert (problems, "Mod Wheel does not follow Filter Freq")
end

if #problems > 0 then fail (table.concat (problems, "; ")) end

close_session ()
print ("restored " .. count .. " parameters")
