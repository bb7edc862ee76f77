/*
 * Fills a combo box from a stepped parameter, links the two and shows the choices as a menu.
 * bindParameter needs processor to be set; it drops the old link, refills and groups the menu, and
 * links last. showPopup ticks the current item and opens the menu asynchronously. The choice
 * returns through setSelectedId, whose notification reaches the attachment and, through it, the
 * parameter.
 */
#include "gui/controls/QUOXParameterComboBox.h"

#include "gui/controls/QUOXGroupedMenus.h"
#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

QUOXParameterComboBox::QUOXParameterComboBox (const juce::String& controlName)
    : juce::ComboBox (juce::String()), popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, false);
}

QUOXParameterComboBox::~QUOXParameterComboBox()
{
    setLookAndFeel (nullptr);
    attachment.reset();
    // The handler is a member and dies before the component base, so the base must not keep a
    // pointer to it.
    removeMouseListener (&popupHandler);
}

int QUOXParameterComboBox::getNumberOfIds()
{
    return QUOXPimpl::countItems (*getRootMenu());
}

void QUOXParameterComboBox::bindParameter (const juce::String& parameterID)
{
    setComponentID (parameterID);
    if (processor == nullptr)
        return;
    auto* parameter = processor->parameterState.getParameter (parameterID);
    if (parameter == nullptr)
    {
        // An id the state does not know leaves nothing linked to the previous parameter either.
        attachment.reset();
        clear (juce::sendNotificationAsync);
        return;
    }
    // The old link goes first, so that emptying the box is never taken for a user's choice.
    attachment.reset();
    clear (juce::sendNotificationAsync);
    setTooltip (parameter->getName (1024));

    const auto range = parameter->getNormalisableRange();
    // Only ranges that move in whole steps are listed. An end of 3 gives the values 0 to 3 the ids
    // 1 to 4, because id 0 means no selection in a combo box.
    if (range.interval == 1.0f)
        for (int k = 0; k <= (int) range.end; ++k)
        {
            const float normalised = range.convertTo0to1 ((float) k);
            addItem (parameter->getText (normalised, 128), k + 1);
        }

    // The menu is grouped before the box is linked, so the linked box shows its value at once.
    if (parameterID.startsWith ("m_uModMatDest"))
        QUOXGroupedMenus::groupDestinations (*getRootMenu());
    else if (parameterID.startsWith ("m_uFilterType"))
        QUOXGroupedMenus::groupFilterTypes (*getRootMenu());
    else
        QUOXGroupedMenus::renumber (*getRootMenu());

    // The attachment maps values to ids by counting the menu's items, so every item must be in
    // place before it is built.
    attachment = std::make_unique<QUOXPimpl> (processor->parameterState, parameterID, *this);
}

void QUOXParameterComboBox::prepareMenuForShowing()
{
    auto& menu = *getRootMenu();
    if (getNumberOfIds() > 0)
    {
        const int selected = getSelectedId();
        std::function<void (juce::PopupMenu&)> tick = [&] (juce::PopupMenu& m) {
            // The iterator stays on one level; the lambda calls itself for sub menus. Entries with
            // id 0, such as separators, are left alone.
            juce::PopupMenu::MenuItemIterator it (m, false);
            while (it.next())
            {
                auto& item = it.getItem();
                if (item.subMenu != nullptr)
                    tick (*item.subMenu);
                else if (item.itemID != 0)
                    item.isTicked = item.itemID == selected;
            }
        };
        tick (menu);
    }
    else
    {
        // Being counted by its id of 1, this item is not added a second time on the next call.
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }
}

void QUOXParameterComboBox::showPopup()
{
    prepareMenuForShowing();
    auto& menu = *getRootMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu outlives this call, and the box may be deleted before the callback runs.
    juce::Component::SafePointer<QUOXParameterComboBox> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withItemThatMustBeVisible (getSelectedId())
                            .withMinimumWidth (getWidth() * 2)
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (getHeight()),
                        [safeThis] (int result) {
                            if (safeThis == nullptr)
                                return;
                            // The base class will not open the popup again while it is still
                            // marked active.
                            if (safeThis->isPopupActive())
                            {
                                safeThis->hidePopup();
                                juce::PopupMenu::dismissAllActiveMenus();
                                safeThis->repaint();
                            }
                            // A result of 0 means the menu was dismissed without a choice, so the
                            // selection stays.
                            if (result != 0)
                                safeThis->setSelectedId (result, juce::sendNotificationAsync);
                        });
}
