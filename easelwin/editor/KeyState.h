// The application's own view of which keys are held, kept from the key
// presses and releases it receives. Long operations never return to the
// event loop; they call Poll, which lets pending events arrive but swallows
// every user input other than the key state it records, so no command can
// start in the middle of another.
// Window thread only.
#pragma once

#include <QObject>
#include <set>

class KeyState : public QObject {
    Q_OBJECT
public:
    // Installs itself as an application-wide event filter.
    explicit KeyState(QObject* parent = nullptr);
    ~KeyState() override;

    static KeyState* Instance();

    bool IsHeld(int qtKey) const { return held_.count(qtKey) != 0; }
    // Delivers pending events without running any user command.
    void Poll();
    // Forgets every held key (focus left the program: releases won't arrive).
    void ReleaseAll() { held_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::set<int> held_;
    int polling_ = 0;
};
