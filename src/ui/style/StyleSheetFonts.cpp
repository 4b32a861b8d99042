/*
 * Turns the embedded font bytes into two typefaces and answers font requests from them by the
 * italic flag alone. A weak cache shares one pair among the style sheets. Without embedded data
 * the faces stay null and JUCE's own lookup takes over.
 */
#include "StyleSheet.h"

#if __has_include("TarnwickAssets.h")
    #include "TarnwickAssets.h"
    #define TARNWICK_HAS_FONTS 1
#else
    #define TARNWICK_HAS_FONTS 0
#endif

namespace tarnwick
{

/** assets/fonts/Poppins_600SemiBold.ttf and Poppins_600SemiBold_Italic.ttf, embedded by src/CMakeLists.txt. */
StyleSheet::EmbeddedFont StyleSheet::getEmbeddedFont (bool italic)
{
#if TARNWICK_HAS_FONTS
    if (italic)
        return { TarnwickAssets::Poppins_600SemiBold_Italic_ttf,
                 (size_t) TarnwickAssets::Poppins_600SemiBold_Italic_ttfSize };

    return { TarnwickAssets::Poppins_600SemiBold_ttf, (size_t) TarnwickAssets::Poppins_600SemiBold_ttfSize };
#else
    juce::ignoreUnused (italic);
    return {};
#endif
}

std::shared_ptr<StyleSheet::Typefaces> StyleSheet::getSharedTypefaces()
{
    struct Cache
    {
        juce::SpinLock lock;
        // Weak, so the pair goes with its last holder and the next call loads it afresh.
        std::weak_ptr<Typefaces> pair;
    };

    static Cache cache;
    // Held through the loading too, so two threads that find the cache empty cannot both make a
    // pair.
    const juce::SpinLock::ScopedLockType hold (cache.lock);

    if (auto live = cache.pair.lock())
        return live;

    const auto load = [] (bool italic) -> juce::Typeface::Ptr
    {
        const auto font = getEmbeddedFont (italic);
        return font.data != nullptr ? juce::Typeface::createSystemTypefaceFor (font.data, font.size) : nullptr;
    };

    auto made = std::make_shared<Typefaces> (Typefaces { load (false), load (true) });
    cache.pair = made;
    return made;
}

juce::Typeface::Ptr StyleSheet::getTypefaceForFont (const juce::Font& font)
{
    const auto& face = font.isItalic() ? typefaces->italic : typefaces->regular;

    if (face != nullptr)
        return face;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

} // namespace tarnwick
