#pragma once

#include <array>

namespace juce
{
class Colour;
class Path;
} // namespace juce

/** The theme as the core sees it: the style sheet's own colour ids and its numbered icons.

    Declared here and defined in ui/style with the style sheet, so that a parameter or a
    modulator can take an icon and a colour from the theme without including anything from ui/.

    Thread safety: getThemeColour and getIconPath may be called on any thread. They read an immutable copy
    of the theme that every re-theme replaces whole, so a caller sees the theme before or after a re-theme,
    never one half-rebuilt. They may allocate, so the audio thread does not call them.
*/
namespace tarnwick::theme
{

/** The style sheet's own colour ids. Their values are set by `StyleSheet::setBaseColour`;
    no other id from 10000 to 10034 is set or read. Widgets read them with `findColour`. */
enum ColourId : int
{
    backgroundColourId = 10000,       ///< backgrounds of panels, windows and editors
    shade1ColourId = 10001,           ///< raised surfaces, the edge lighting of panels
    shade3ColourId = 10002,           ///< outlines and frames
    highlightColourId = 10005,        ///< highlighted and selected marks (goldenrod, set once)
    textColourId = 10006,             ///< all ordinary text
    dimTextColourId = 10007,          ///< secondary text, graph read-outs
    titleTextColourId = 10008,        ///< titles of titled panels
    accentTextColourId = 10009,       ///< text tinted half-way towards the accent
    strongAccentTextColourId = 10010, ///< text tinted three quarters towards the accent
    darkShade1ColourId = 10017,       ///< a darker variant of shade 1
    shade2ColourId = 10020,           ///< fills of controls
    baseColourId = 10021,             ///< the seed colour, stored by the editor as "UISeedColor"
    linkColourId = 10023,             ///< hyperlink text
    redColourId = 10024,              ///< fixed signal colours, 10024 to 10030
    greenColourId = 10025,
    blueColourId = 10026,
    greyColourId = 10027,
    yellowColourId = 10028,    ///< level meters
    lightBlueColourId = 10029, ///< level meters
    orangeRedColourId = 10030,
    groupBackgroundColourId = 10031, ///< background of group panels
    groupTextColourId = 10032,       ///< text of group panels
    whiteColourId = 10033,           ///< fixed white
    graphBackgroundColourId = 10034, ///< backgrounds of graphs, meters and curve views

    firstColourId = backgroundColourId,
    lastColourId = graphBackgroundColourId
};

/** The style sheet's 91 icons by number. The rest of the program names them by these numbers. */
enum class IconId : int
{
    powerOff = 0,        ///< power symbol, grey: the off image of enable toggles
    powerOn = 1,         ///< power symbol, gold: the on image; the meta modulator
    live = 2,            ///< lightning bolt: "Live" mode
    recordOff = 3,       ///< ring with a half-transparent fill: the automation recorder
    recordOn = 4,        ///< ring with a solid fill
    automateOff = 5,     ///< large ring, half-transparent: automation buttons
    automateOn = 6,      ///< large ring, solid
    layers = 7,          ///< diamond with two chevrons
    play = 8,            ///< play triangle
    pause = 9,           ///< two bars
    playActive = 10,     ///< play triangle, lit
    playDisabled = 11,   ///< play triangle, outline only
    target = 12,         ///< two concentric circles
    stop = 13,           ///< square
    cross = 14,          ///< X
    next = 15,           ///< triangle with a bar, forwards
    previous = 16,       ///< triangle with a bar, backwards
    stopActive = 17,     ///< square, lit
    upload = 18,         ///< tray with an arrow up: "Get Updates"
    download = 19,       ///< tray with an arrow down: "Download"
    newFolder = 20,      ///< folder with a plus: "Save preset"
    share = 21,          ///< three joined nodes
    trayArrowRight = 22, ///< the tray arrow turned right: the compressor's mini view
    trayArrowLeft = 23,  ///< the tray arrow turned left
    close = 24,          ///< large X: the effect rows
    cycleGreen = 25,     ///< circle with two arrowheads
    cycle = 26,
    cycleYellowGreen = 27,
    ringsWhite = 28, ///< four concentric circles
    rings = 29,
    ringsYellowGreen = 30,
    blocked = 31,    ///< circle with a slash
    blockedRed = 32, ///< circle with a slash, red: "Mute" of a channel strip
    ramp = 33,       ///< right-triangle outline
    rampGold = 34,
    invert = 35,  ///< two opposed arrows: "Invert"
    forward = 36, ///< double chevron right
    forwardBlue = 37,
    back = 38, ///< double chevron left
    backBlue = 39,
    viewPlugin = 40, ///< square in a square: "View plugin controls and UI"
    list = 41,       ///< three dotted rows: the browser's packs
    listActive = 42,
    menu = 43, ///< three bars: the top bar
    copy = 44, ///< two overlapping squares
    copyActive = 45,
    arrowUp = 46,
    arrowRight = 47,
    arrowUpActive = 48,
    arrowDown = 49,
    arrowDownActive = 50,
    home = 51, ///< house: "My Account"
    homeActive = 52,
    star = 53, ///< seven-pointed star
    midi = 54, ///< three piano keys: "Midi Learn"
    speaker = 55,
    grid = 56, ///< rounded square with a grid: quantisation
    plus = 57, ///< plus sign: the plain modulator, add buttons
    smallCross = 58,
    diagonalArrow = 59,
    folder = 60,   ///< folder: "Load"
    document = 61, ///< page with a folded corner
    gem = 62,      ///< elongated gem: the modulators' "Sync"
    faders = 63,   ///< four faders at random heights (new on every rebuild)
    lock = 64,     ///< padlock: "Unlock"
    price = 65,    ///< the glyph "$" of the embedded face
    tick = 66,     ///< owned items
    search = 67,   ///< magnifier: "Browse presets"
    zoomIn = 68,   ///< magnifier with a plus
    camera = 69,
    cloud = 70,            ///< online search
    pages = 71,            ///< stacked pages
    user = 72,             ///< head and shoulders: user profile
    adsr = 73,             ///< envelope polyline: the envelope modulator
    mixer = 74,            ///< four faders with knobs: "Show Controls"
    noise = 75,            ///< random waveform (new on every rebuild)
    lfo = 76,              ///< one sine period: the wave-generator modulator
    colours = 77,          ///< gradient square: "Change Colors"
    settings = 78,         ///< gear: "Audio & Midi"
    link = 79,             ///< chain link
    reload = 80,           ///< circular arrow: refresh the preset
    stepSequencer = 81,    ///< four bars: the step modulator
    envelopeFollower = 82, ///< jagged line: the envelope-follower modulator
    modMix = 83,           ///< rising line with two dots: "Mix Mods"
    lowPass = 84,          ///< the filter-type curves 84 to 90, in the order of the filter types 1 to 7
    highPass = 85,
    bandPass = 86,
    notch = 87,
    lowShelf = 88,
    highShelf = 89,
    peak = 90
};

inline constexpr int numIcons = 91;

//==============================================================================
// What the core takes from the theme.

inline constexpr ColourId parameterMenuTextColour = textColourId;  ///< parameter menus
inline constexpr ColourId modulatorSeedColour = shade2ColourId;    ///< every modulator's colour
inline constexpr ColourId audioNodeMuteColour = yellowColourId;    ///< "Mute" of an audio node
inline constexpr ColourId audioNodeSoloColour = lightBlueColourId; ///< "Solo" of an audio node

inline constexpr IconId audioNodeMuteIcon = IconId::blockedRed;   ///< "Mute" of an audio node
inline constexpr IconId effectSlotEnabledIcon = IconId::powerOff; ///< an effect slot's "enabled"
inline constexpr IconId effectSlotLiveIcon = IconId::live;        ///< an effect slot's "Live"
inline constexpr IconId modulatorSyncIcon = IconId::gem;          ///< a modulator's "Sync", both icons

/** The icon of each modulator type 0 to 5 (plain, wave generator, envelope follower, envelope, step sequencer,
    meta), as `AutoMod::getIcon` returns it. Other types have no icon. */
inline constexpr std::array<IconId, 6> modulatorTypeIcons {
    IconId::plus, IconId::lfo, IconId::envelopeFollower, IconId::adsr, IconId::stepSequencer, IconId::powerOn
};

// The base parameters of every processor; our choice.
inline constexpr IconId enabledParamIcon = IconId::powerOn; ///< "Enabled", both icons
inline constexpr ColourId enabledParamColour = highlightColourId;
inline constexpr IconId liveParamIcon = IconId::live; ///< "Live"
inline constexpr ColourId liveParamColour = lightBlueColourId;
inline constexpr IconId recordSyncParamIcon = IconId::gem; ///< the recorder's sync switch
inline constexpr ColourId recordSyncParamColour = highlightColourId;

//==============================================================================
/** The current theme's colour of one of the ids above; opaque black for an id that the style sheet does not
    set, as JUCE's findColour gives. Safe on any thread. */
juce::Colour getThemeColour (ColourId colourId);

/** A copy of the current theme's path of one icon, in the icon's own design units; users scale it to their
    bounds. Empty for a number outside 0 to 90. Safe on any thread. */
juce::Path getIconPath (IconId iconId);

//==============================================================================
// The style sheet as JUCE's default look-and-feel. Message thread only.

/** Makes a new style sheet JUCE's default look-and-feel, as the shared data's constructor does. The one
    installed before is deleted; the last one goes when JUCE shuts down. */
void installStyleSheet();

/** Makes a new style sheet the default look-and-feel unless the default already is one
    (`MySharedData::ensureStyleSheet`). */
void ensureStyleSheet();

/** Re-themes the default style sheet from one colour (its alpha is ignored), making one first if need be; the
    synth's create-editor step passes JUCE's green at brightness 0.2. Repaints nothing. */
void setBaseColour (juce::Colour baseColour);

} // namespace tarnwick::theme
