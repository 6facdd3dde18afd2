#include "app/rack/RackUnitPanel.h"

#include "app/rack/RackControlTables.h"
#include "app/rack/RackValueText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    /** A knob's box hands the wheel on to the page, as the knob does: the
        framework's own box keeps it, and the page would stop scrolling
        whenever a box came under the pointer. */
    class BoxLabel  : public juce::Label,
                      private juce::FocusChangeListener,
                      private juce::Timer
    {
    public:
        ~BoxLabel() override
        {
            juce::Desktop::getInstance().removeFocusChangeListener (this);
        }

        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
        {
            return createIgnoredAccessibilityHandler (*this);     // the knob speaks for its box
        }

        // A window that gets the keyboard back hands it to what had it when
        // the window lost it. With a dialog open, a click here first makes
        // the framework bring the dialog forward, which the window manager
        // may take as leave to focus it, before the button is let go and
        // the editor opens: the box, not its editor, would get the keys.
        void focusGained (FocusChangeType cause) override
        {
            if (auto* editor = getCurrentTextEditor())
                editor->grabKeyboardFocus();
            else
                juce::Label::focusGained (cause);
        }

        // While its editor is open the box is modal, and the framework hands
        // it every key that comes to a component of the program but the
        // editor. The window manager's focusing a dialog and back can leave
        // the framework's focus on what had it before the click (the page's
        // tab), and the keys typed into the box would end here: they go on
        // to the editor.
        bool keyPressed (const juce::KeyPress& key) override
        {
            auto* editor = getCurrentTextEditor();

            if (editor == nullptr || editor->hasKeyboardFocus (true))
                return juce::Label::keyPressed (key);

            giveTheEditorTheKeys();
            return editor->keyPressed (key);
        }

    protected:
        void editorShown (juce::TextEditor* editor) override
        {
            juce::Desktop::getInstance().addFocusChangeListener (this);
            startTimer (20);
            juce::Label::editorShown (editor);
        }

        void editorAboutToBeHidden (juce::TextEditor* editor) override
        {
            stopTimer();
            juce::Desktop::getInstance().removeFocusChangeListener (this);
            juce::Label::editorAboutToBeHidden (editor);
        }

        // The window manager focuses a dialog and hands the focus back as it
        // pleases, and the framework may miss that the rack has it again, or
        // see it late and hand it to what had it before: the edit survives
        // the focus going off to another window while a dialog is open, and
        // the editor takes the keys back whenever the rack has the keyboard
        // and the editor has not (while the box is edited nothing else in
        // the rack takes them: a click elsewhere ends the edit).
        void textEditorFocusLost (juce::TextEditor& editor) override
        {
            if (! (isDialogOpen() && focusIsOutsideTheWindow()))
                juce::Label::textEditorFocusLost (editor);
        }

    private:
        static bool isDialogOpen()
        {
            return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
        }

        bool focusIsOutsideTheWindow() const
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* window = getTopLevelComponent();
            return focused == nullptr || ! (focused == window || window->isParentOf (focused));
        }

        void giveTheEditorTheKeys()
        {
            auto* editor = getCurrentTextEditor();
            auto* peer = getPeer();

            if (editor != nullptr && peer != nullptr && ! editor->hasKeyboardFocus (false) && peer->isFocused())
                editor->grabKeyboardFocus();
        }

        void globalFocusChanged (juce::Component*) override     { giveTheEditorTheKeys(); }
        void timerCallback() override                           { giveTheEditorTheKeys(); }
    };

    class PanelLookAndFeel  : public juce::LookAndFeel_V4
    {
    public:
        juce::Label* createSliderTextBox (juce::Slider& slider) override
        {
            // set up as the framework sets up its own box
            std::unique_ptr<juce::Label> made (LookAndFeel_V4::createSliderTextBox (slider));
            auto* box = new BoxLabel();
            box->setJustificationType (made->getJustificationType());
            box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

            for (int id : { (int) juce::Label::textColourId, (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId,
                            (int) juce::TextEditor::textColourId, (int) juce::TextEditor::backgroundColourId,
                            (int) juce::TextEditor::outlineColourId, (int) juce::TextEditor::highlightColourId })
                box->setColour (id, made->findColour (id));

            return box;
        }
    };
}

RackUnitPanel::RackUnitPanel (SimulatedUnit& unit)
    : lookAndFeel (std::make_unique<PanelLookAndFeel>()),
      controls (controlsFor (unit)),
      watch (unit)
{
    for (size_t i = 0; i < controls.size(); ++i)
    {
        auto& control = controls[i];
        auto widget = createWidget (i);
        widget->setName (control.name);
        addAndMakeVisible (*widget);
        widgets.push_back (std::move (widget));

        auto label = std::make_unique<juce::Label> (juce::String(), control.name);
        label->setFont (juce::Font (12.0f));
        label->setJustificationType (juce::Justification::centred);
        label->setVisible (control.kind != RackControl::Kind::toggle);
        addChildComponent (*label);
        labels.push_back (std::move (label));
    }

    // the controls never change: their rows and the rows' columns are found once
    rowIndices = rows();
    columnWidths = rowColumnWidths();
    rowsAfterPots = ! controls.empty() && controls.front().row <= 0 && controls.front().kind == RackControl::Kind::pot;

    watch.onStateChanged = [this] { refresh(); };
    refresh();
    const int width = juce::jmax (preferredWidth, getRowsWidth());
    setSize (width, layOut (width, false));
}

RackUnitPanel::~RackUnitPanel() = default;

std::unique_ptr<juce::Component> RackUnitPanel::createWidget (size_t i)
{
    auto& control = controls[i];

    switch (control.kind)
    {
        case RackControl::Kind::pot:
        {
            auto slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                          juce::Slider::NoTextBox);
            slider->setLookAndFeel (lookAndFeel.get());     // before its box is made
            slider->setRange (control.minimum, control.maximum, 1.0);
            slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 16);

            // A wheel turned to scroll the page would turn whatever knob
            // passes under the pointer: the wheel goes on to the page.
            slider->setScrollWheelEnabled (false);

            if (control.stepped)
                slider->textFromValueFunction = [&control] (double v) { return rackvaluetext::textOf (juce::roundToInt (v), control); };

            // What is not a whole number in range leaves the control as it
            // is, and the box shows its value again.
            slider->valueFromTextFunction = [s = slider.get(), &control] (const juce::String& text)
            {
                const auto typed = rackvaluetext::valueOf (text, control);
                return typed ? (double) *typed : s->getValue();
            };
            slider->updateText();
            slider->onValueChange = [this, i, s = slider.get()] { change (i, (int) s->getValue()); };
            return slider;
        }

        case RackControl::Kind::toggle:
        {
            auto button = std::make_unique<juce::ToggleButton> (control.name);
            button->onClick = [this, i, b = button.get()] { change (i, b->getToggleState() ? 1 : 0); };
            return button;
        }

        case RackControl::Kind::choice:
        default:
        {
            auto box = std::make_unique<juce::ComboBox> (control.name);

            for (int item = 0; item < control.choices.size(); ++item)
                box->addItem (control.choices[item], item + 1);

            box->onChange = [this, i, b = box.get()]
            {
                if (b->getSelectedId() > 0)
                    change (i, b->getSelectedId() - 1);
            };
            return box;
        }
    }
}

void RackUnitPanel::change (size_t index, int value)
{
    controls[index].set (value);
}

void RackUnitPanel::resized()
{
    layOut (getWidth(), true);
}

int RackUnitPanel::getNarrowestWidth() const
{
    return juce::jmax (narrowestWidth, getRowsWidth());
}

void RackUnitPanel::fitWidth (int width)
{
    width = juce::jmax (getNarrowestWidth(), width);

    if (width != getWidth())
        setSize (width, layOut (width, false));
}

void RackUnitPanel::refresh()
{
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const int value = controls[i].get();

        if (auto* slider = dynamic_cast<juce::Slider*> (widgets[i].get()))
        {
            if (! slider->isMouseButtonDown())
                slider->setValue (value, juce::dontSendNotification);
        }
        else if (auto* button = dynamic_cast<juce::ToggleButton*> (widgets[i].get()))
        {
            button->setToggleState (value != 0, juce::dontSendNotification);
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (widgets[i].get()))
        {
            box->setSelectedId (value + 1, juce::dontSendNotification);
        }
    }
}

void RackUnitPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF343434));

    for (auto& group : groups)
        g.fillRoundedRectangle (group.toFloat(), 4.0f);
}

namespace
{
    constexpr int margin = 6, gapBelow = 8;     // gapBelow: between a row of groups and the next
    constexpr int potWidth = 105, stripPotWidth = 86, potHeight = 92, nameHeight = 14;
    constexpr int toggleWidth = 142, rowHeight = 26, choiceLabelWidth = 90, choiceWidth = 180;

    /** A toggle just wide enough for its tick and name, so that in a row of
        them each name sits by its own tick and apart from the next. */
    int fittedToggleWidth (const juce::String& name)
    {
        constexpr int tickAndGap = 27, after = 10;     // as the look-and-feel draws a 26-pixel toggle
        return tickAndGap + (int) std::ceil (juce::Font (15.0f).getStringWidthFloat (name)) + after;
    }
}

void RackUnitPanel::placePot (size_t i, juce::Rectangle<int> cell)
{
    // the name right on its knob, the box under it: one group, and the
    // gap below keeps it apart from the name of the knob underneath
    cell.removeFromTop (2);
    labels[i]->setBounds (cell.removeFromTop (nameHeight));
    widgets[i]->setBounds (cell.withTrimmedBottom (4).reduced (8, 0));
}

std::vector<std::vector<size_t>> RackUnitPanel::rows() const
{
    std::vector<std::vector<size_t>> found;
    std::vector<int> numbers;

    for (size_t i = 0; i < controls.size(); ++i)
    {
        if (controls[i].row <= 0)
            continue;

        const auto at = std::find (numbers.begin(), numbers.end(), controls[i].row);

        if (at == numbers.end())
        {
            numbers.push_back (controls[i].row);
            found.push_back ({ i });
        }
        else
        {
            found[(size_t) (at - numbers.begin())].push_back (i);
        }
    }

    return found;
}

std::vector<int> RackUnitPanel::rowColumnWidths() const
{
    // the same column in every row, so that a channel's controls line up
    // with the channel's above
    std::vector<int> widths;

    for (auto& row : rowIndices)
    {
        for (size_t column = 0; column < row.size(); ++column)
        {
            auto& control = controls[row[column]];
            const int w = control.kind == RackControl::Kind::pot    ? stripPotWidth
                        : control.kind == RackControl::Kind::toggle ? fittedToggleWidth (control.name)
                                                                    : choiceLabelWidth + choiceWidth;
            if (column == widths.size())
                widths.push_back (w);
            else
                widths[column] = juce::jmax (widths[column], w);
        }
    }

    return widths;
}

int RackUnitPanel::getRowsWidth() const
{
    return columnWidths.empty() ? 0 : 2 * margin + std::accumulate (columnWidths.begin(), columnWidths.end(), 0);
}

int RackUnitPanel::layOut (int width, bool apply)
{
    int y = margin;

    if (apply)
        groups.clear();

    // Each row keeps its controls side by side whatever the width (the
    // page scrolls sideways sooner than split one).
    const auto& widths = columnWidths;

    auto layRows = [&]
    {
        for (auto& row : rowIndices)
        {
            bool anyPot = false;

            for (auto i : row)
                anyPot = anyPot || controls[i].kind == RackControl::Kind::pot;

            const int height = anyPot ? potHeight : rowHeight;

            if (apply)
            {
                int x = margin;

                for (size_t column = 0; column < row.size(); ++column)
                {
                    const auto i = row[column];
                    const juce::Rectangle<int> cell (x, y, widths[column], height);
                    x += widths[column];

                    if (controls[i].kind == RackControl::Kind::pot)
                    {
                        placePot (i, cell);
                    }
                    else if (controls[i].kind == RackControl::Kind::toggle)
                    {
                        widgets[i]->setBounds (cell.withSizeKeepingCentre (cell.getWidth(), rowHeight));
                    }
                    else
                    {
                        auto c = cell.withSizeKeepingCentre (cell.getWidth(), rowHeight);
                        labels[i]->setBounds (c.removeFromLeft (choiceLabelWidth));
                        widgets[i]->setBounds (c.reduced (0, 2));
                    }
                }

                groups.push_back ({ margin, y, x - margin, height });
            }

            y += height + gapBelow;
        }
    };

    auto flow = [&] (RackControl::Kind kind, int cellWidth, int cellHeight, int below)
    {
        const int perRow = juce::jmax (1, (width - 2 * margin) / cellWidth);
        int column = 0;
        bool any = false;

        for (size_t i = 0; i < controls.size(); ++i)
        {
            if (controls[i].kind != kind || controls[i].row > 0)
                continue;

            any = true;
            juce::Rectangle<int> cell (margin + column * cellWidth, y, cellWidth, cellHeight);

            if (apply)
            {
                if (kind == RackControl::Kind::pot)
                {
                    placePot (i, cell.reduced (3, 0));
                    groups.push_back (cell.reduced (3, 0));
                }
                else if (kind == RackControl::Kind::choice)
                {
                    labels[i]->setBounds (cell.removeFromLeft (choiceLabelWidth));
                    widgets[i]->setBounds (cell.withWidth (choiceWidth).reduced (0, 2));
                }
                else
                {
                    widgets[i]->setBounds (cell);
                }
            }

            if (++column == perRow || controls[i].endsRow)
            {
                column = 0;
                y += cellHeight + below;
            }
        }

        if (any && column != 0)
            y += cellHeight + below;

        if (any)
            y += margin;
    };

    if (! rowsAfterPots)
        layRows();

    flow (RackControl::Kind::pot, potWidth, potHeight, gapBelow);

    if (rowsAfterPots)
        layRows();

    flow (RackControl::Kind::toggle, toggleWidth, rowHeight, 0);
    flow (RackControl::Kind::choice, width - 2 * margin, rowHeight + 4, 0);

    if (apply)
        repaint();

    return y + margin;
}
