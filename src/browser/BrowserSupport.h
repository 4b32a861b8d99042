#pragma once

#include "core/service/API_Adaptor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** Small helpers that the browser's panels share. Message thread, except where noted. */

/** True when the reply answers that endpoint path of the service (its address without parameters). Any
    thread. */
bool isReplyTo (const APIResponse& reply, const juce::String& path);

/** True for the stored reply of a finished download, whose address is the local file's. Any thread. */
bool isDownloadReply (const APIResponse& reply);

/** What tells one stored reply from every other: its address with parameters, arrival time and text. A
    panel that shares a web client with others remembers these to handle each reply once. Any thread. */
juce::String replyIdentity (const APIResponse& reply);

/** The value of one form field of the request that a reply answers; empty when the request had none. */
juce::String requestField (const APIResponse& reply, const juce::String& name);

/** True when two result items carry the same name under that property. Preset names ("name") are
    compared in their display form, as the processor looks them up: the service's "My WalkPad" is the
    scanned file's "My Walk Pad". An empty name matches nothing. */
bool isSameItemName (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& property);

/** Remembers which of a shared client's stored replies one listener has handled, so that each is handled
    exactly once, oldest first, while the reply itself stays stored for the client's other listeners. */
class HandledReplies
{
public:
    /** The stored replies not handled yet, oldest first; marks them handled. Replies that left the store
        are forgotten. */
    juce::Array<APIResponse> takeNew (const APIResponseArray& stored);

private:
    juce::StringArray handled;
};

} // namespace tarnwick
