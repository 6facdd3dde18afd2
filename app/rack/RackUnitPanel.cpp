#include "app/rack/RackUnitPanel.h"

#include "app/rack/RackControlTables.h"
#include "app/rack/RackValueText.h"

RackUnitPanel::RackUnitPanel (SimulatedUnit& unit)
    : controls (controlsFor (unit)),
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

    watch.onStateChanged = [this] { refresh(); };
    refresh();
    setSize (preferredWidth, layOut (preferredWidth, false));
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
                                                          juce::Slider::TextBoxBelow);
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

void RackUnitPanel::fitWidth (int width)
{
    width = juce::jmax (narrowestWidth, width);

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

int RackUnitPanel::layOut (int width, bool apply)
{
    constexpr int margin = 6, potWidth = 105, potHeight = 92, toggleWidth = 142, rowHeight = 26;
    int y = margin;

    auto flow = [&] (RackControl::Kind kind, int cellWidth, int cellHeight)
    {
        const int perRow = juce::jmax (1, (width - 2 * margin) / cellWidth);
        int column = 0;
        bool any = false;

        for (size_t i = 0; i < controls.size(); ++i)
        {
            if (controls[i].kind != kind)
                continue;

            any = true;
            juce::Rectangle<int> cell (margin + column * cellWidth, y, cellWidth, cellHeight);

            if (apply)
            {
                if (kind == RackControl::Kind::pot)
                {
                    labels[i]->setBounds (cell.removeFromTop (16));
                    widgets[i]->setBounds (cell.reduced (8, 0));
                }
                else if (kind == RackControl::Kind::choice)
                {
                    labels[i]->setBounds (cell.removeFromLeft (90));
                    widgets[i]->setBounds (cell.withWidth (180).reduced (0, 2));
                }
                else
                {
                    widgets[i]->setBounds (cell);
                }
            }

            if (++column == perRow || controls[i].endsRow)
            {
                column = 0;
                y += cellHeight;
            }
        }

        if (any && column != 0)
            y += cellHeight;

        if (any)
            y += margin;
    };

    flow (RackControl::Kind::pot, potWidth, potHeight);
    flow (RackControl::Kind::toggle, toggleWidth, rowHeight);
    flow (RackControl::Kind::choice, width - 2 * margin, rowHeight + 4);
    return y + margin;
}
