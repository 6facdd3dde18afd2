#include "app/MenuClicks.h"

namespace
{
    bool anyMouseButtonDown()
    {
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                return true;

        return false;
    }

    //==============================================================================
    /** Modal under the menu, on no window: while the menu is open it is
        never asked; once the menu has gone it is the modal component that
        blocks the click the menu closed at. Deleted when it lets go. */
    class ClickCatcher  : public juce::Component,
                          private juce::Timer
    {
    public:
        ClickCatcher()
        {
            // visible before it goes modal: a change of visibility would end it at once
            setVisible (true);
            enterModalState (false, nullptr, true);
        }

        /** The menu is done with: lets go now, or when the button that may
            have closed the menu is up. */
        void letGoWhenTheButtonIsUp()
        {
            if (anyMouseButtonDown())
                startTimer (20);    // a press blocked by a modal component tells no one of its release
            else
                letGo();
        }

    private:
        void letGo()
        {
            stopTimer();
            exitModalState (0);
        }

        void timerCallback() override
        {
            if (! anyMouseButtonDown())
                letGo();
        }

        // A new press: the one it was holding is over, whether or not its
        // release was seen. Letting go here lets the new press through.
        void inputAttemptWhenModal() override
        {
            if (isTimerRunning())
                letGo();
        }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickCatcher)
    };

    //==============================================================================
    /** The menu's callback: the caller's first, then the catcher lets go. */
    class MenuFinished  : public juce::ModalComponentManager::Callback
    {
    public:
        MenuFinished (juce::ModalComponentManager::Callback* callbackToCall, ClickCatcher& catcherToRelease)
            : callback (callbackToCall), catcher (&catcherToRelease)
        {
        }

        // also when the menu never showed, which calls no callback
        ~MenuFinished() override
        {
            release();
        }

        void modalStateFinished (int result) override
        {
            // The catcher stays modal through the caller's callback: the
            // framework is then walking its list of modal components, which
            // a dialog's loop run from the callback would shorten under it
            // by taking the catcher out.
            if (callback != nullptr)
                callback->modalStateFinished (result);

            release();
        }

    private:
        void release()
        {
            if (auto* c = catcher.getComponent())
                c->letGoWhenTheButtonIsUp();

            catcher = nullptr;
        }

        std::unique_ptr<juce::ModalComponentManager::Callback> callback;
        juce::Component::SafePointer<ClickCatcher> catcher;

        JUCE_DECLARE_NON_COPYABLE (MenuFinished)
    };
}

void menuclicks::showMenuAsync (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                                juce::ModalComponentManager::Callback* callback)
{
    // deleted by the modal component manager once it has let go
    auto* catcher = new ClickCatcher();
    menu.showMenuAsync (options, new MenuFinished (callback, *catcher));
}
