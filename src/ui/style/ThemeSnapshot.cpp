/*
 * Builds theme snapshots and hands the current one to any thread through a single mutex-guarded
 * pointer. Publishing and withdrawing both swap that pointer, while readers take a shared copy, so
 * a snapshot lives until its last holder lets go. With nothing published, readers get a default
 * theme that is built once and kept.
 */
#include "ThemeSnapshot.h"

#include "StyleSheet.h"

#include <mutex>

namespace tarnwick
{

juce::Colour ThemeSnapshot::getColour (int colourId) const noexcept
{
    const auto index = colourId - theme::firstColourId;

    // The range tests come first because they guard the array lookup: an id below firstColourId
    // gives a negative index.
    if (index < 0 || index >= numColourIds || ! colourIsSet[(size_t) index])
        return juce::Colours::black;

    return colours[(size_t) index];
}

const IconDrawing* ThemeSnapshot::findIcon (theme::IconId icon) const noexcept
{
    const auto index = (int) icon;
    return index >= 0 && index < theme::numIcons ? &icons[(size_t) index] : nullptr;
}

std::shared_ptr<const ThemeSnapshot> ThemeSnapshot::makeDefault()
{
    auto snapshot = std::make_shared<ThemeSnapshot>();
    snapshot->palette = derivePalette (getDefaultBaseColour());

    // Does no range check: ids passed here must lie between firstColourId and lastColourId, or the
    // write lands outside the arrays.
    const auto setColour = [&s = *snapshot] (int id, juce::Colour colour)
    {
        s.colours[(size_t) (id - theme::firstColourId)] = colour;
        s.colourIsSet[(size_t) (id - theme::firstColourId)] = true;
    };

    setColour (theme::highlightColourId, juce::Colours::goldenrod);

    for (const auto& [id, colour] : getOwnColours (snapshot->palette))
        setColour (id, colour);

    const auto& p = snapshot->palette;
    const auto typefaces = StyleSheet::getSharedTypefaces();
    juce::Random random;
    snapshot->icons = drawIcons ({ p.text, p.background, p.shade2 }, typefaces->regular, random);
    return snapshot;
}

namespace
{

/** The published theme. The lock is held only to copy or swap a pointer; an old theme is freed outside it. */
struct PublishedTheme
{
    std::mutex lock;
    std::shared_ptr<const ThemeSnapshot> snapshot;
};

PublishedTheme& getPublished()
{
    static PublishedTheme published;
    return published;
}

// After the swap the parameter holds the old theme, which moves out to the caller; its last
// reference can therefore only drop once the lock is released.
std::shared_ptr<const ThemeSnapshot> swapPublished (std::shared_ptr<const ThemeSnapshot> replacement)
{
    auto& published = getPublished();
    const std::scoped_lock hold { published.lock };
    published.snapshot.swap (replacement);
    return replacement;
}

} // namespace

std::shared_ptr<const ThemeSnapshot> getCurrentTheme()
{
    {
        auto& published = getPublished();
        const std::scoped_lock hold { published.lock };

        if (published.snapshot != nullptr)
            return published.snapshot;
    }

    // Reached with the lock already released, so building the default holds up no publisher.
    // Threads that arrive together wait for one initialisation and share its result.
    static const auto fallback = ThemeSnapshot::makeDefault();
    return fallback;
}

void publishTheme (std::shared_ptr<const ThemeSnapshot> snapshot)
{
    swapPublished (std::move (snapshot));
}

void withdrawTheme()
{
    swapPublished (nullptr);
}

} // namespace tarnwick
