// Text editors, labels, combo boxes, popup menus and tooltips of QUOXLookAndFeel.
#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include "gui/lookandfeel/QUOXFocusedCaret.h"

namespace
{
    // Scales the alpha and leaves the hue alone: an alpha of 200 times 0.5 gives 100. Only the
    // upper end is clamped before the cast to 8 bits, so f must not be negative.
    juce::Colour alphaTimes (juce::Colour c, float f)
    {
        return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * f)));
    }

    bool hasID (const juce::Component& c, const char* id)
    {
        return c.getComponentID().equalsIgnoreCase (id);
    }

    bool isMouseOverOrChild (juce::Component& c)
    {
        return c.isMouseOver (true);
    }
}

//==============================================================================
void QUOXLookAndFeel::applyTextEditorFont (juce::TextEditor& editor, int width, int height)
{
    // The smaller of a width and a height limit wins: an editor of 100 by 20 at a fontScale of
    // 0.85 gets min (82, 24) * 0.85 = 20.4. The member outlives the call: group titles, menu
    // headers, menu item sizes and tooltips take their height from the editor painted last. It is
    // therefore stored before the early return below.
    textEditorFontHeight = juce::jmin (0.82f * (float) width, 1.2f * (float) height) * fontScale;
    const auto font = heightFont (boldFont, textEditorFontHeight);
    if (editor.getFont() == font)
        return;
    editor.setFont (font);
    // Text set before the first paint would keep the font it was typed in and sit off the line the
    // new font lays out; all text takes the new font (once: the next paint finds it unchanged).
    editor.applyFontToAllText (font, true);
}

void QUOXLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Both casts truncate: at a zoom of 1 the indents are 4 and 3, at a zoom of 2 they are 7 and
    // 4. They are set only when they differ, since this runs on every paint.
    const int left = (int) (3.0f * zoomX + 1.0f), top = (int) (zoomY + 2.5f);
    if (editor.getLeftIndent() != left || editor.getTopIndent() != top)
        editor.setIndents (left, top);

    // The colours go onto the editor before the base class call, because that call reads them back
    // from the editor to paint the background.
    const auto outline = findThemeColour (9);
    editor.setColour (juce::TextEditor::outlineColourId, outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, outline.contrasting (0.4f));
    // A disabled editor lets what lies behind it show through: 0x33 is 51 of 255, a fifth of full
    // opacity.
    editor.setColour (juce::TextEditor::backgroundColourId,
                      findThemeColour (7).withAlpha ((juce::uint8) (editor.isEnabled() ? 0xff : 0x33)));

    juce::LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);

    applyTextEditorFont (editor, width, height);
    editor.setColour (juce::TextEditor::textColourId, findThemeColour (6));
}

// The caller takes ownership of the returned caret.
juce::CaretComponent* QUOXLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new QUOXFocusedCaret (keyFocusOwner);
}

void QUOXLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline colours are worked out again here so that they can follow the mouse. They are
    // stored on the editor first and read back with findColour below, so the stored and the drawn
    // colour agree.
    const auto outline = findThemeColour (9);
    const auto focused = outline.contrasting (0.4f);
    const bool over = isMouseOverOrChild (editor);
    editor.setColour (juce::TextEditor::outlineColourId, over ? outline.brighter (0.5f) : outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, over ? focused.brighter (0.5f) : focused);

    // Editors placed directly in an alert window and disabled editors get no outline here, but the
    // font and colours after this block are still updated for them.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr && editor.isEnabled())
    {
        // Only an editor that can be typed into shows the focus outline, at twice the thickness. A
        // read-only one keeps the thin outline even while it has the focus.
        if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        {
            g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 2.0f * zoomY);
        }
        else
        {
            g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), zoomY);
        }
    }

    applyTextEditorFont (editor, width, height);
    editor.setColour (juce::TextEditor::textColourId, findThemeColour (6));
    editor.setColour (juce::TextEditor::backgroundColourId, findThemeColour (7));
}

//==============================================================================
juce::BorderSize<int> QUOXLookAndFeel::getLabelBorderSize (juce::Label&)
{
    // Truncated to whole pixels, so a zoomY below 1 leaves no vertical border at all.
    const int vertical = (int) zoomY, horizontal = (int) (5.0f * zoomX);
    return { vertical, horizontal, vertical, horizontal };
}

// Takes only the choice of face from the label's own font; its size is ignored. The height comes
// from the component ID, the label's bounds and, for labels without one of the IDs tested, the
// text length.
juce::Font QUOXLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto own = label.getFont();
    // An exact comparison: a font that is bold and also underlined does not count here and has to
    // be recognised by its name.
    const bool plainBold = own.getStyleFlags() == juce::Font::bold;
    // Fonts made from the embedded faces carry the family name, which the regular and bold face
    // share: the name then tells the bold face only together with a bold style.
    const bool sharedFamily = boldFont.getTypefaceName() == regularFont.getTypefaceName();
    const bool namesBold = own.getTypefaceName() == boldFont.getTypefaceName() && (! sharedFamily || own.isBold());
    const auto& base = (plainBold || namesBold) ? boldFont : regularFont;

    const float w = (float) label.getWidth(), h = (float) label.getHeight();
    float height;
    // For a label of 100 by 20 without one of these IDs, a text of one or two characters gets 0.75
    // * 20 = 15 and a longer one min (22, 26) = 22, both before fontScale. The width limit keeps
    // captions from outgrowing narrow labels.
    if (hasID (label, "IncDecButtons"))
        height = juce::jmin (0.42f * w, 1.3f * h);
    else if (hasID (label, "ComboBox"))
        height = juce::jmin (0.82f * w, 1.2f * h);
    else if (hasID (label, "GroupComponent"))
        height = 0.9f * textEditorFontHeight;
    else if (label.getText().length() < 3)
        height = 0.75f * h;
    else
        height = juce::jmin (0.22f * w, 1.3f * h);

    return heightFont (base, height * fontScale);
}

void QUOXLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The border follows the zoom, so the label's stored copy can be out of date. It is replaced
    // only when it differs, because setting it asks for a repaint and this already runs inside
    // one.
    const auto border = getLabelBorderSize (label);
    if (label.getBorderSize() != border)
        label.setBorderSize (border);

    const bool incDec = hasID (label, "IncDecButtons"), combo = hasID (label, "ComboBox");
    const bool voicing = hasID (label, "Voicing"), headerText = hasID (label, "Headertext");
    // A header-text label given a background of its own is the status line showing an error: it
    // is drawn on that background with its text at full strength, so the message is read although
    // the label takes no clicks. Without one (an empty status, the other header texts) nothing
    // changes.
    const auto ownBackground = label.findColour (juce::Label::backgroundColourId);
    const bool showsOwnBackground = headerText && label.isColourSpecified (juce::Label::backgroundColourId)
                                    && ! ownBackground.isTransparent();

    // A combo box label is not filled: it lies on top of the box, and a fill would cover the
    // background and arrow that drawComboBox has painted.
    if (showsOwnBackground)
        g.fillAll (ownBackground);
    else if (incDec || voicing)
        g.fillAll (findThemeColour (7));
    else if (! combo)
        g.fillAll (findThemeColour (4));

    // A text colour of exactly transparent black marks a label that shows its background only,
    // with neither text nor frame. Another colour with zero alpha does not match.
    if (label.findColour (juce::Label::textColourId) == juce::Colour (0x00000000))
        return;

    const float w = (float) label.getWidth(), h = (float) label.getHeight();
    const bool enabled = label.isEnabled();

    // During editing the child text editor shows the text, so drawing it here too would double it.
    // Only the frame is drawn, and not for combo boxes, which have their own.
    if (label.isBeingEdited())
    {
        if (! combo && enabled)
        {
            g.setColour (findThemeColour (3));
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), zoomY);
        }
        return;
    }

    const float a = (combo || showsOwnBackground) ? 1.0f : (enabled ? 1.0f : 0.5f);
    int textId = 0;
    if (incDec || combo)
        textId = 6;
    else if (headerText)
        textId = 1;
    else if (hasID (label, "CustomLabel"))
        textId = 5;

    // Only the drawn copy is changed; label.getText() keeps its case. Number boxes, combo boxes,
    // voicing labels and disabled labels are shown as written.
    auto text = label.getText();
    if (showsLowerCaseCaptions() && enabled && ! incDec && ! combo && ! voicing)
        text = text.toLowerCase();

    g.setFont (getLabelFont (label));
    g.setColour (alphaTimes (findThemeColour (textId), a));
    g.drawText (text, border.subtractedFrom (label.getLocalBounds()), label.getJustificationType(), false);

    if (combo)
        return;
    g.setColour (alphaTimes (findThemeColour (incDec ? 9 : 2), a));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), zoomY);
}

//==============================================================================
void QUOXLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const float w = (float) width, h = (float) height;
    g.setColour (findThemeColour (7));
    g.fillRect (0.0f, 0.0f, w, h);

    const bool over = box.isMouseOver (true);
    g.setColour (over ? findThemeColour (9).brighter (0.5f) : findThemeColour (9));
    // The half-pixel inset keeps the frame inside the box, and jmax stops a box narrower or lower
    // than one pixel from giving a negative size.
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f)), zoomY);

    // A triangle pointing down, placed from the right edge and sized by the height alone. For a
    // box of 100 by 20, x0 is 90, y0 is 6 and c is 7, which gives the corners (90, 6), (93, 13)
    // and (97, 6).
    const int x0 = (int) (w - 0.473f * h), y0 = (int) (0.31f * h), c = (int) (0.38f * h);
    juce::Path arrow;
    arrow.addTriangle ((float) x0, (float) y0, (float) (x0 + c / 2), (float) (y0 + c), (float) (x0 + c), (float) y0);
    const bool enabled = box.isEnabled();
    const int alpha = over ? (enabled ? 0xff : 0x33) : (enabled ? 0x80 : 0x1a);
    g.setColour (findThemeColour (8).withAlpha ((juce::uint8) alpha));
    g.fillPath (arrow);
    // The text label takes the skin's colour where it is placed (positionComboBoxText). Setting a
    // colour on the box here would make it build a new label in the middle of its paint.
}

// The caller owns the label. Its ID is what sends getLabelFont and drawLabel into their combo box
// branches, and the explicit look-and-feel makes this skin draw it whatever its parent uses.
juce::Label* QUOXLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    auto* label = new juce::Label ({}, {});
    label->setLookAndFeel (this);
    label->setComponentID ("ComboBox");
    return label;
}

void QUOXLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At a zoom of 1 a box of 100 by 20 gives the label x 2, y 1, width 98 and height 18. It
    // reaches across the arrow, which stays visible because drawLabel leaves combo labels
    // unfilled.
    label.setBounds ((int) (2.0f * zoomX), (int) (1.5f * zoomY),
                     (int) ((float) box.getWidth() - 2.0f * zoomX), (int) ((float) box.getHeight() - 2.0f * zoomY));
    label.setComponentID ("ComboBox");
    // Only the face matters here: getLabelFont recognises it as the bold one and works out the
    // height itself.
    label.setFont (boldFont);
    const auto text = findThemeColour (6);
    label.setColour (juce::Label::textColourId, text);
    label.setColour (juce::TextEditor::textColourId, text);
    label.setColour (juce::Label::textWhenEditingColourId, text);
}

//==============================================================================
void QUOXLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // Leaves a line one pixel high in the middle: in an area 11 high, 5 rows are removed and
        // the sixth is filled. With no height left the line is empty.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt (0.5f * (float) r.getHeight() - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (juce::jmin (1, r.getHeight())));
        return;
    }

    auto r = area.reduced (1);
    // An inactive item is never highlighted. A highlighted one ignores the colour passed in, so
    // its text stays readable on the highlight background.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
        g.setColour (isActive ? colour : alphaTimes (colour, 0.5f));
    }

    const int side = juce::jmin (5, area.getWidth() / 20);
    r.reduce (side, 0);

    // Tied to getIdealPopupMenuItemSize, whose rows are 1.1 times the measured font height: 0.9 *
    // 1.1 is 0.99, so the text is drawn at about the size it was measured at. Change both factors
    // together.
    auto font = heightFont (regularFont, 0.9f * (float) area.getHeight());
    g.setFont (font);

    // This column is taken whether or not it is filled, so ticked and unticked items start their
    // text at the same place. An icon takes precedence over a tick and adds a gap of 10.
    auto iconArea = r.removeFromLeft (juce::jmin (20, r.getWidth())).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::jmin (10, r.getWidth()));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        const auto inner = iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (inner, true));
    }

    if (hasSubMenu)
    {
        // The arrow is stroked in the text colour set above. Its strip is cut from the right
        // before the text is drawn, so the two cannot overlap.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto strip = r.removeFromRight ((int) arrowH);
        const auto x = (float) strip.getX();
        const auto cy = (float) r.getCentreY();
        juce::Path arrow;
        arrow.startNewSubPath (x, cy - 0.5f * arrowH);
        arrow.lineTo (x + 0.6f * arrowH, cy);
        arrow.lineTo (x, cy + 0.5f * arrowH);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    // No minimum scale is passed, so the process-wide default applies. createSkin sets that to 1,
    // so a text too long for its row is shortened and not squeezed.
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (0.75f * font.getHeight());
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void QUOXLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  const juce::String& sectionName)
{
    g.setFont (heightFont (boldFont, textEditorFontHeight));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text sits at the bottom of the upper 80 percent of the area, starts 12 pixels in and
    // ends 4 before the right edge.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) (0.8f * (float) area.getHeight()),
                      juce::Justification::bottomLeft, 1);
}

void QUOXLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }
    // With a font height of 18 and a text 80.3 wide, the height is 19.8 rounded to 20 and the
    // width is 1.1 * 81 + 20 + 40 = 149. The extra width is what drawPopupMenuItem spends on
    // margins, icon column and submenu arrow.
    const auto font = heightFont (regularFont, 0.9f * textEditorFontHeight);
    idealHeight = juce::roundToInt (1.1f * font.getHeight());
    idealWidth = (int) (1.1f * std::ceil (font.getStringWidthFloat (text)) + 20.0f + 2.0f * (float) idealHeight);
}

//==============================================================================
namespace
{
    // Used for both measuring and drawing, so that the lines break at the same places in each.
    // Lines are at most 400 wide, and the text is white whatever the skin.
    juce::TextLayout layoutTooltip (const juce::String& text, const juce::Font& font)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (text, font, juce::Colours::white);
        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (s, 400.0f);
        return layout;
    }
}

juce::Rectangle<int> QUOXLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                        juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, heightFont (boldFont, 0.75f * textEditorFontHeight));
    const int w = (int) (layout.getWidth() + 14.0f), h = (int) (layout.getHeight() + 6.0f);
    // The tip opens towards the middle of the parent area: with the centre at 500 and a tip 200
    // wide, a pointer at 800 puts it at 588 and one at 300 puts it at 324. The final constraint
    // moves a tip that would still stick out.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void QUOXLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    // Needs the same font as getTooltipBounds, or the text no longer fits the window. The centred
    // layout splits the padding added there, about 7 pixels at each side and 3 above and below.
    layoutTooltip (text, heightFont (boldFont, 0.75f * textEditorFontHeight))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}
