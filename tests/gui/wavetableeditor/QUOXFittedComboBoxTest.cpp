#include "../wavetableviews/WaveTableViewTestSupport.h"

#include "gui/controls/QUOXComboBox.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
juce::Label* textLabelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

// Every item of every toolbar list shows whole in each skin, at the toolbar's design size and at a
// larger page: its width at the font the skin gives the list's text is within the text's area, left
// of the arrow.
// One picture per skin and list item below the build tree to look at.
TEST (QUOXFittedComboBox, ToolbarListItemsShowWholeInEverySkin)
{
    const auto outFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("wteditor-lists");
    outFolder.createDirectory();
    const juce::Rectangle<int> pageSizes[] = { { 0, 0, 800, 575 }, { 0, 0, 1200, 700 } };
    for (int skin = 0; skin < 4; ++skin)
    {
        QUOXScopedDataFolder folder;
        QUOXAudioProcessor processor;
        processor.skinIndex = skin;
        auto page = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
        page->setLookAndFeel (&processor.getCurrentLookAndFeel());
        auto& header = *page->getHeader();
        QUOXComboBox* lists[] = { header.c_applyOptions.get(), header.c_generationOptions.get(), header.c_gridMode.get(),
                                  header.c_drawMode.get(),     header.c_binMode.get(),           header.c_binEditMode.get() };
        for (const auto& size : pageSizes)
        {
            page->setSize (size.getWidth(), size.getHeight());
            for (auto* list : lists)
            {
                auto* label = textLabelOf (*list);
                ASSERT_NE (label, nullptr);
                auto& skinLook = label->getLookAndFeel();
                const auto font = skinLook.getLabelFont (*label);
                // The text's area ends where the skin's arrow begins (at w - 0.473 h of the box).
                const auto text = skinLook.getLabelBorderSize (*label).subtractedFrom (label->getBounds());
                const int arrowX = (int) ((float) list->getWidth() - 0.473f * (float) list->getHeight());
                const float area = (float) (juce::jmin (text.getRight(), arrowX - 1) - text.getX());
                for (int i = 0; i < list->getNumItems(); ++i)
                    EXPECT_LE (font.getStringWidthFloat (list->getItemText (i)), area)
                        << list->getName() << " \"" << list->getItemText (i) << "\" skin " << skin << " width " << size.getWidth();
            }
        }
        // The pictures: the lists' part of the toolbar at its design size, twice the scale, with
        // each list showing its item i (or its last one).
        page->setSize (800, 575);
        for (int i = 0; i < 15; ++i)
        {
            for (auto* list : lists)
                list->setSelectedItemIndex (juce::jmin (i, list->getNumItems() - 1), juce::dontSendNotification);
            const auto area = juce::Rectangle<int> (header.c_applyOptions->getX() - 4, 0,
                                                    header.getWidth() - header.c_applyOptions->getX() + 4, header.getHeight());
            const auto shot = header.createComponentSnapshot (area, true, 2.0f);
            juce::FileOutputStream out (outFolder.getChildFile ("skin" + juce::String (skin) + "-item" + juce::String (i) + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
        page->setLookAndFeel (nullptr);
        page.reset();
    }
}
