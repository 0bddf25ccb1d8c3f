#pragma once
// The wait cursor for the life of a scope, whatever happens in it; nothing
// when the program runs without a GUI.
// GUI library only: the widget-free core hands its callers values instead.
#ifndef QT_WIDGETS_LIB
#error "the prompter and the wait cursor belong to the GUI library, not the core"
#endif

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Gives the cursor back before the scope ends (before a message, say).
    void restore();

private:
    bool m_set;
};
