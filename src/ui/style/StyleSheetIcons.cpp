/*
 * Ties the icon numbers to the style sheet's icon members and refills those members from fresh
 * drawings. One constant table pairs a number with a pointer to member: getIcon indexes it
 * directly, and buildIcons walks it to copy the drawings over. The compile-time checks on its size
 * and order make the direct indexing valid, so a new icon needs its number, its member and a row
 * at the matching position.
 */
#include "StyleSheet.h"

namespace tarnwick
{
namespace
{

using Id = theme::IconId;

struct IconMember
{
    Id id;
    // Names a field of the class rather than of one object, so a single constant table serves any
    // style sheet through this->*member.
    juce::DrawablePath StyleSheet::*member;
};

/** The icon members by number. */
constexpr IconMember iconMembers[] = {
    { Id::powerOff, &StyleSheet::powerOffIcon },
    { Id::powerOn, &StyleSheet::powerOnIcon },
    { Id::live, &StyleSheet::liveIcon },
    { Id::recordOff, &StyleSheet::recordOffIcon },
    { Id::recordOn, &StyleSheet::recordOnIcon },
    { Id::automateOff, &StyleSheet::automateOffIcon },
    { Id::automateOn, &StyleSheet::automateOnIcon },
    { Id::layers, &StyleSheet::layersIcon },
    { Id::play, &StyleSheet::playIcon },
    { Id::pause, &StyleSheet::pauseIcon },
    { Id::playActive, &StyleSheet::playActiveIcon },
    { Id::playDisabled, &StyleSheet::playDisabledIcon },
    { Id::target, &StyleSheet::targetIcon },
    { Id::stop, &StyleSheet::stopIcon },
    { Id::cross, &StyleSheet::crossIcon },
    { Id::next, &StyleSheet::nextIcon },
    { Id::previous, &StyleSheet::previousIcon },
    { Id::stopActive, &StyleSheet::stopActiveIcon },
    { Id::upload, &StyleSheet::uploadIcon },
    { Id::download, &StyleSheet::downloadIcon },
    { Id::newFolder, &StyleSheet::newFolderIcon },
    { Id::share, &StyleSheet::shareIcon },
    { Id::trayArrowRight, &StyleSheet::trayArrowRightIcon },
    { Id::trayArrowLeft, &StyleSheet::trayArrowLeftIcon },
    { Id::close, &StyleSheet::closeIcon },
    { Id::cycleGreen, &StyleSheet::cycleGreenIcon },
    { Id::cycle, &StyleSheet::cycleIcon },
    { Id::cycleYellowGreen, &StyleSheet::cycleYellowGreenIcon },
    { Id::ringsWhite, &StyleSheet::ringsWhiteIcon },
    { Id::rings, &StyleSheet::ringsIcon },
    { Id::ringsYellowGreen, &StyleSheet::ringsYellowGreenIcon },
    { Id::blocked, &StyleSheet::blockedIcon },
    { Id::blockedRed, &StyleSheet::blockedRedIcon },
    { Id::ramp, &StyleSheet::rampIcon },
    { Id::rampGold, &StyleSheet::rampGoldIcon },
    { Id::invert, &StyleSheet::invertIcon },
    { Id::forward, &StyleSheet::forwardIcon },
    { Id::forwardBlue, &StyleSheet::forwardBlueIcon },
    { Id::back, &StyleSheet::backIcon },
    { Id::backBlue, &StyleSheet::backBlueIcon },
    { Id::viewPlugin, &StyleSheet::viewPluginIcon },
    { Id::list, &StyleSheet::listIcon },
    { Id::listActive, &StyleSheet::listActiveIcon },
    { Id::menu, &StyleSheet::menuIcon },
    { Id::copy, &StyleSheet::copyIcon },
    { Id::copyActive, &StyleSheet::copyActiveIcon },
    { Id::arrowUp, &StyleSheet::arrowUpIcon },
    { Id::arrowRight, &StyleSheet::arrowRightIcon },
    { Id::arrowUpActive, &StyleSheet::arrowUpActiveIcon },
    { Id::arrowDown, &StyleSheet::arrowDownIcon },
    { Id::arrowDownActive, &StyleSheet::arrowDownActiveIcon },
    { Id::home, &StyleSheet::homeIcon },
    { Id::homeActive, &StyleSheet::homeActiveIcon },
    { Id::star, &StyleSheet::starIcon },
    { Id::midi, &StyleSheet::midiIcon },
    { Id::speaker, &StyleSheet::speakerIcon },
    { Id::grid, &StyleSheet::gridIcon },
    { Id::plus, &StyleSheet::plusIcon },
    { Id::smallCross, &StyleSheet::smallCrossIcon },
    { Id::diagonalArrow, &StyleSheet::diagonalArrowIcon },
    { Id::folder, &StyleSheet::folderIcon },
    { Id::document, &StyleSheet::documentIcon },
    { Id::gem, &StyleSheet::gemIcon },
    { Id::faders, &StyleSheet::fadersIcon },
    { Id::lock, &StyleSheet::lockIcon },
    { Id::price, &StyleSheet::priceIcon },
    { Id::tick, &StyleSheet::tickIcon },
    { Id::search, &StyleSheet::searchIcon },
    { Id::zoomIn, &StyleSheet::zoomInIcon },
    { Id::camera, &StyleSheet::cameraIcon },
    { Id::cloud, &StyleSheet::cloudIcon },
    { Id::pages, &StyleSheet::pagesIcon },
    { Id::user, &StyleSheet::userIcon },
    { Id::adsr, &StyleSheet::adsrIcon },
    { Id::mixer, &StyleSheet::mixerIcon },
    { Id::noise, &StyleSheet::noiseIcon },
    { Id::lfo, &StyleSheet::lfoIcon },
    { Id::colours, &StyleSheet::coloursIcon },
    { Id::settings, &StyleSheet::settingsIcon },
    { Id::link, &StyleSheet::linkIcon },
    { Id::reload, &StyleSheet::reloadIcon },
    { Id::stepSequencer, &StyleSheet::stepSequencerIcon },
    { Id::envelopeFollower, &StyleSheet::envelopeFollowerIcon },
    { Id::modMix, &StyleSheet::modMixIcon },
    { Id::lowPass, &StyleSheet::lowPassIcon },
    { Id::highPass, &StyleSheet::highPassIcon },
    { Id::bandPass, &StyleSheet::bandPassIcon },
    { Id::notch, &StyleSheet::notchIcon },
    { Id::lowShelf, &StyleSheet::lowShelfIcon },
    { Id::highShelf, &StyleSheet::highShelfIcon },
    { Id::peak, &StyleSheet::peakIcon },
};

// Catches a missing or surplus row. getIcon clamps to numIcons - 1, so a shorter table would be
// read past its end.
static_assert (std::size (iconMembers) == (size_t) theme::numIcons);

// Row i must hold the icon with number i. If the rows of live (2) and recordOff (3) were swapped,
// the loop would find 3 at i = 2 and the build would stop.
constexpr bool isInIndexOrder()
{
    for (size_t i = 0; i < std::size (iconMembers); ++i)
        if ((size_t) iconMembers[i].id != i)
            return false;

    return true;
}

static_assert (isInIndexOrder(), "the table must list the icons by number");

} // namespace

juce::DrawablePath& StyleSheet::getIcon (IconId icon)
{
    // Stops a debug build on a number outside the table; a release build goes on to the clamp
    // below.
    jassert ((int) icon >= 0 && (int) icon < theme::numIcons);
    // A number of 91 gives row 90 and a negative one gives row 0, so the reference returned
    // belongs to a real member.
    return this->*iconMembers[(size_t) juce::jlimit (0, theme::numIcons - 1, (int) icon)].member;
}

const juce::DrawablePath& StyleSheet::getIcon (IconId icon) const
{
    // Casting const away is sound because the other overload only picks a member and changes
    // nothing; the result is const again on return.
    return const_cast<StyleSheet&> (*this).getIcon (icon);
}

/** Rebuilds every icon in place, so that references that users hold stay valid, and keeps the drawings for
    the copy that other threads read. Icons 63 and 75 take new values from the system random generator. */
void StyleSheet::buildIcons()
{
    // The shade is read back through findColour, not from the palette, so the own colour ids must
    // already hold the new theme; otherwise the icons would take the shade of the one before.
    iconDrawings = drawIcons ({ palette.text, palette.background, findColour (shade2ColourId) }, typefaces->regular,
                              juce::Random::getSystemRandom());

    // The same number selects the drawing and the member, so both lists must follow the one
    // numbering.
    for (const auto& [id, member] : iconMembers)
        iconDrawings[(size_t) id].applyTo (this->*member);
}

} // namespace tarnwick
