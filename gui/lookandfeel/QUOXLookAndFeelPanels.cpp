// Group outlines, tabs, table headers and the framework panels of QUOXLookAndFeel.
#include "gui/lookandfeel/QUOXLookAndFeel.h"

namespace
{
    // Draws the look-and-feel's framing parts: group outlines, tabs, table headers, and the file
    // browser and side panel pieces. These are callbacks that the framework calls on their own, so
    // they share no call order, just the theme colours, fonts and zoom factors of the
    // look-and-feel. Tab text takes two steps, a horizontal layout from createTabTextLayout that
    // drawTabButton then turns to suit the bar's side. Most geometry is clamped to zero or more,
    // so that small components still give valid shapes.
    juce::Colour alphaTimes (juce::Colour c, float f)
    {
        return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * f)));
    }
}

//==============================================================================
void QUOXLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                 const juce::Justification& position, juce::GroupComponent& group)
{
    // A group with this ID gets neither outline nor caption.
    if (group.getComponentID().equalsIgnoreCase ("Voicing"))
        return;

    // The caption's font is the one a group-caption label gets.
    juce::Label caption ({}, text);
    // The label is never shown. It exists so that getLabelFont can choose by component ID, which
    // has to be set before the call.
    caption.setComponentID ("GroupComponent");
    caption.setColour (juce::Label::textColourId, findThemeColour (54));
    caption.setColour (juce::Label::backgroundColourId, findThemeColour (55));
    const auto font = getLabelFont (caption);

    const float W = (float) width, H = (float) height;
    const float indent = 3.0f * zoomX, gap = 4.0f * zoomX;
    // The top line runs 3 above the depth of the font's ascent, so it meets the caption part-way
    // down its letters; the gap in the path keeps them apart.
    const float x = indent, y = font.getAscent() - 3.0f;
    const float w = juce::jmax (0.0f, W - 2.0f * indent), h = juce::jmax (0.0f, H - y - indent);
    // The corner radius is at most half of either side, so opposite corners can't overlap in a
    // small group.
    const float cs = juce::jmin (5.0f, 0.5f * w, 0.5f * h);

    float tw = 0.0f;
    // The caption's gap is the text width plus a margin on both sides, limited to what fits
    // between the corners. With w = 200, corners of 5 and margins of 4, a text 50.2 wide takes 51
    // + 8 = 59 of the 182 allowed.
    if (text.isNotEmpty())
        tw = juce::jlimit (0.0f, juce::jmax (0.0f, w - 2.0f * cs - 2.0f * gap),
                           std::ceil (font.getStringWidthFloat (text)) + 2.0f * gap);

    // Left edge of the gap, measured from the outline's left side. With the same numbers it is 9
    // for left, 70.5 for centred and 132 for right.
    float tx;
    if (position.testFlags (juce::Justification::horizontallyCentred))
        tx = cs + 0.5f * (w - 2.0f * cs - tw);
    else if (position.testFlags (juce::Justification::right))
        tx = w - cs - tw - gap;
    else
        tx = cs + gap;

    juce::Path p;
    // The path starts at the right end of the caption and runs clockwise to its left end. It stays
    // open there, so no line crosses the text; without a caption both ends meet and the path is
    // closed.
    p.startNewSubPath (x + tx + tw, y);
    p.lineTo (x + w - cs, y);
    // Arc angles count clockwise from the top. Each arc continues the current sub-path, so the
    // outline is one stroke; with a radius of zero the lines simply meet in the corner.
    if (cs > 0.0f) p.addArc (x + w - 2.0f * cs, y, 2.0f * cs, 2.0f * cs, 0.0f, juce::MathConstants<float>::halfPi);
    p.lineTo (x + w, y + h - cs);
    if (cs > 0.0f) p.addArc (x + w - 2.0f * cs, y + h - 2.0f * cs, 2.0f * cs, 2.0f * cs, juce::MathConstants<float>::halfPi, juce::MathConstants<float>::pi);
    p.lineTo (x + cs, y + h);
    if (cs > 0.0f) p.addArc (x, y + h - 2.0f * cs, 2.0f * cs, 2.0f * cs, juce::MathConstants<float>::pi, juce::MathConstants<float>::pi * 1.5f);
    p.lineTo (x, y + cs);
    if (cs > 0.0f) p.addArc (x, y, 2.0f * cs, 2.0f * cs, juce::MathConstants<float>::pi * 1.5f, juce::MathConstants<float>::twoPi);
    p.lineTo (x + tx, y);
    if (text.isEmpty())
        p.closeSubPath();

    // A disabled group has outline and caption at half of their alpha.
    const float a = group.isEnabled() ? 1.0f : 0.5f;
    g.setColour (alphaTimes (findThemeColour (56), a));
    g.strokePath (p, juce::PathStrokeType (2.0f * zoomX));

    if (text.isNotEmpty())
    {
        g.setColour (alphaTimes (findThemeColour (54), a));
        g.setFont (font);
        g.drawText (showsLowerCaseCaptions() ? text.toLowerCase() : text,
                    juce::roundToInt (x + tx), (int) (3.0f * zoomY), juce::roundToInt (tw), juce::roundToInt (font.getHeight()),
                    juce::Justification::centred, false);
    }
}

//==============================================================================
int QUOXLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    // Measured at 0.75 of the depth, while createTabTextLayout draws at 0.52, so a tab has room to
    // spare around its text.
    const auto font = heightFont (regularFont, 0.75f * (float) tabDepth * fontScale);
    int width = (int) std::ceil (font.getStringWidthFloat (button.getButtonText().trim()))
                + 2 * getTabButtonOverlap (tabDepth);
    // An extra component on a vertical bar takes up its height along the tab's length, not its
    // width.
    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();
    // Between two and eight times the depth: at a depth of 30 a tab is 60 to 240 long, whatever
    // its text.
    return juce::jlimit (2 * tabDepth, 8 * tabDepth, width);
}

void QUOXLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getActiveArea().toFloat();
    const auto& bar = button.getTabbedButtonBar();
    const auto bkg = button.getTabBackgroundColour();
    const auto orientation = bar.getOrientation();

    // The selected tab is flat in its own colour; the others get a gradient that starts with the
    // lighter colour at the edge away from the content, so the end points depend on the side the
    // bar is on.
    if (button.getToggleState())
    {
        g.setColour (bkg);
    }
    else
    {
        juce::Point<float> p1, p2;
        switch (orientation)
        {
            case juce::TabbedButtonBar::TabsAtBottom: p1 = area.getBottomLeft(); p2 = area.getTopLeft(); break;
            case juce::TabbedButtonBar::TabsAtLeft:   p1 = area.getTopLeft(); p2 = area.getTopRight(); break;
            case juce::TabbedButtonBar::TabsAtRight:  p1 = area.getTopRight(); p2 = area.getTopLeft(); break;
            case juce::TabbedButtonBar::TabsAtTop:
            default:                                  p1 = area.getTopLeft(); p2 = area.getBottomLeft(); break;
        }
        const auto c1 = isMouseOver ? bkg.brighter (0.5f) : bkg.brighter (0.2f);
        const auto c2 = isMouseOver ? bkg.brighter (0.2f) : bkg.darker (0.1f);
        g.setGradientFill ({ c1, p1, c2, p2, false });
    }
    g.fillRect (area);

    auto colour = bkg.contrasting().withAlpha (! button.isEnabled() ? 0.3f : ((isMouseOver || isMouseDown) ? 1.0f : 0.8f));
    const auto textId = button.isFrontTab() ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;
    // A text colour set on the bar wins over one set in the look-and-feel. The contrasting colour,
    // with its alpha of 0.3, 0.8 or 1.0 by state, is used when neither is set.
    if (bar.isColourSpecified (textId))
        colour = bar.findColour (textId);
    else if (isColourSpecified (textId))
        colour = findColour (textId);

    auto textArea = button.getTextArea().toFloat();
    float length = textArea.getWidth(), depth = textArea.getHeight();
    // Length runs along the text. A left-hand tab 30 wide and 100 high is laid out as 100 by 30
    // and turned afterwards.
    if (bar.isVertical())
        std::swap (length, depth);

    juce::TextLayout layout;
    createTabTextLayout (button, length, depth, colour, layout);

    juce::AffineTransform t;
    switch (orientation)
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // Turned anticlockwise about the bottom left corner, so the text reads upwards; on the
            // right-hand side it starts at the top right corner and reads downwards.
            t = t.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            t = t.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
        default:
            t = t.translated (area.getX(), area.getY());
            break;
    }

    // Restores the transform on return, so that the rotation doesn't reach whatever is painted
    // next with this context.
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (t);
    layout.draw (g, juce::Rectangle<float> (length, depth));
}

void QUOXLookAndFeel::createTabTextLayout (const juce::TabBarButton& button, float length, float depth,
                                           juce::Colour colour, juce::TextLayout& layout)
{
    auto font = heightFont (regularFont, 0.52f * depth * fontScale);
    // The underline is the mark of keyboard focus; focus in a child component doesn't count.
    font.setUnderline (button.hasKeyboardFocus (false));

    auto text = button.getButtonText().trim();
    if (showsLowerCaseCaptions())
        text = text.toLowerCase();

    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, font, colour);
    // The layout is as wide as the tab is long, so longer text wraps there.
    layout.createLayout (s, length);
}

//==============================================================================
void QUOXLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll (findThemeColour (57));

    const float H = (float) header.getHeight();
    // Leaves a strip of one line thickness free at the bottom, and gives 0 instead of a negative
    // height for a header lower than that.
    const float lineHeight = juce::jmax (0.0f, H) - juce::jmin (juce::jmax (0.0f, H), zoomY);
    g.setColour (juce::Colour (0xff555555));
    // Counts visible columns, which is also what getColumnPosition takes as its index. Each frame
    // is one unit in from both sides: a column at 50, 100 wide, is framed from 51 to 149.
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const auto column = header.getColumnPosition (i);
        g.drawRect (juce::Rectangle<float> ((float) column.getX() + 1.0f, 0.0f,
                                            juce::jmax (0.0f, (float) column.getWidth() - 2.0f), lineHeight),
                    zoomY);
    }
}

void QUOXLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                             int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto background = findThemeColour (57);
    // Pressed is tested first, since the mouse is normally also over a column that is being
    // pressed.
    if (isMouseDown)
        g.fillAll (alphaTimes (background, 0.625f));
    else if (isMouseOver)
        g.fillAll (background.contrasting (0.625f));

    auto area = juce::Rectangle<int> (width, height).reduced (4, 0);

    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        juce::Path arrow;
        // Y grows downwards, so the negative tip points up for a forward sort and the positive one
        // points down for a backward sort.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour (juce::Colour (0x99000000));
        // removeFromRight also shortens area, and the name's width is taken from it below. In a
        // column of 100 x 24 the area is 92, the arrow takes 12 and the name keeps 80, so the two
        // don't overlap.
        g.fillPath (arrow, arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
    }

    g.setColour (findThemeColour (0));
    g.setFont (heightFont (boldFont, 0.75f * textEditorFontHeight));
    g.drawFittedText (columnName, 4, 0, area.getWidth(), juce::jmax (0, height), juce::Justification::centredLeft, 1);
}

//==============================================================================
void QUOXLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* fileList,
                                                  juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                                  juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    const int W = browser.getWidth(), H = browser.getHeight();
    // c is the width left for the main column, with 8 free on both sides. It shrinks when there is
    // a preview, so the preview has to be placed first.
    int c = W - 16;

    if (preview != nullptr)
    {
        // At a width of 600, c is 584 and the preview takes 194 from x = 398. The column then has
        // 386 left and ends at 394, 4 short of the preview.
        preview->setBounds (8 + c - c / 3, 0, c / 3, H);
        c -= c / 3 + 4;
    }

    if (currentPathBox != nullptr)
        currentPathBox->setBounds (8, 4, c - 56, 22);
    if (goUpButton != nullptr)
        goUpButton->setBounds (c - 42, 4, 50, 22);

    int y = 30;
    if (fileList != nullptr)
    {
        // The display interface isn't a Component itself, hence the cast. If it fails or there is
        // no list, y stays at 30 and the filename box moves up under the path row.
        if (auto* listAsComponent = dynamic_cast<juce::Component*> (fileList))
        {
            // Leaves 30 above and 30 below. At a height of 400 the list ends at 370 and the
            // filename box takes 374 to 396.
            listAsComponent->setBounds (8, 30, c, H - 60);
            y = listAsComponent->getBottom() + 4;
        }
    }
    if (filenameBox != nullptr)
        filenameBox->setBounds (58, y, c - 50, 22);
}

//==============================================================================
juce::Font QUOXLookAndFeel::getSidePanelTitleFont (juce::SidePanel&)
{
    // Asking for the font also sets the side panel colours, which are thereby derived from the
    // current theme each time. They are stored in the look-and-feel, not in the panel, so they
    // apply to other side panels that use it. The contrast grows from the normal to the pressed
    // button.
    const auto title = findThemeColour (59);
    setColour (juce::SidePanel::dismissButtonNormalColour, title.contrasting (0.4f));
    setColour (juce::SidePanel::dismissButtonOverColour, title.contrasting (0.6f));
    setColour (juce::SidePanel::dismissButtonDownColour, title.contrasting (0.8f));
    setColour (juce::SidePanel::backgroundColour, title);
    return heightFont (boldFont, 6.0f);
}

juce::Path QUOXLookAndFeel::getSidePanelDismissButtonShape (juce::SidePanel& panel)
{
    // The cross scales with the title bar: a bar 40 high asks for a shape of 4.
    return getCrossShape (0.1f * (float) panel.getTitleBarHeight());
}
