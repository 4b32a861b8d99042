/*
 * Shows one chosen icon and, on a press, opens a popup of all of them. mouseDown builds the menu
 * with makeMenu and shows it asynchronously; the result goes to choose, which stores the new
 * index, informs the owner and repaints.
 */
#include "BM_IconComboBox.h"

#include "ui/style/CustomMenuItem.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

BM_IconComboBox::BM_IconComboBox (const juce::String& name)
{
    setName (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

BM_IconComboBox::~BM_IconComboBox() = default;

void BM_IconComboBox::addItem (const juce::DrawablePath& icon, int id)
{
    icons.add (new juce::DrawablePath (icon));
    // The icon is already in the array here, so the first one added with -1 gets id 1.
    itemIds.add (id == -1 ? icons.size() : id);
}

juce::PopupMenu BM_IconComboBox::makeMenu() const
{
    juce::PopupMenu menu;

    for (int i = 0; i < icons.size(); ++i)
    {
        juce::PopupMenu::Item item ("title");
        // Menu ids follow position, not itemIds, and start at 1 because PopupMenu returns 0 when
        // dismissed.
        item.itemID = i + 1;
        item.customComponent = new CustomMenuItem (*icons[i], {}, false);
        menu.addItem (item);
    }

    return menu;
}

void BM_IconComboBox::choose (int result)
{
    if (result == 0 || result == selectedIndex + 1)
        return;

    // Stored before onChange runs, so the callback reads the new index.
    selectedIndex = result - 1;

    if (onChange)
        onChange();

    sendChangeMessage();
    repaint();
}

void BM_IconComboBox::mouseDown (const juce::MouseEvent&)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (juce::jlimit (12, 24, getHeight()));
    // The box may be deleted while the popup is open; the weak reference then gives null and the
    // result is dropped.
    juce::WeakReference<BM_IconComboBox> self (this);

    makeMenu().showMenuAsync (options,
                              [self] (int result)
                              {
                                  if (auto* box = self.get())
                                      box->choose (result);
                              });
}

void BM_IconComboBox::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (w < 10 || h < 10)
        return;

    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    if (! icons.isEmpty() && w > 9 && h > 5 && juce::isPositiveAndBelow (selectedIndex, icons.size()))
        icons[selectedIndex]->drawWithin (g, juce::Rectangle<int> (4, 4, w - 8, h - 8).toFloat(),
                                          juce::RectanglePlacement::stretchToFit, 1.0f);
}

void BM_IconComboBox::resized()
{
    // setSize calls resized again, but the halved height ends it: 100 by 80 becomes 100 by 50, and
    // 50 is not above 50.
    if (getHeight() > getWidth() / 2)
        setSize (getWidth(), getWidth() / 2);
}

} // namespace tarnwick
