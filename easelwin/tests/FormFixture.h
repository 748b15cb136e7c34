// A main form as start-up makes it, with its message box, and a helper that
// answers the next message box the form shows.
#pragma once

#include "KeyState.h"
#include "SDIMain.h"
#include "WngForm1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct BoxSeen {
    int shown = 0;
    QString caption, text;
    bool cancelShown = false;
};

// Presses OK (or Cancel) on the next message box and records what it said.
inline void AnswerNextBox(BoxSeen& seen, bool ok, int triesLeft = 200)
{
    QTimer::singleShot(5, [&seen, ok, triesLeft] {
        auto* box = qobject_cast<TWngForm*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                AnswerNextBox(seen, ok, triesLeft - 1);
            return;
        }
        ++seen.shown;
        seen.caption = box->windowTitle();
        seen.text = box->Wngmsg->text();
        seen.cancelShown = box->WngNOK->isVisible();
        (ok ? box->WngOK : box->WngNOK)->click();
    });
}

// The form's message box answering every showing at once with one of its
// buttons, without a modal loop; it counts the showings.
struct ScriptedBox : TWngForm {
    using TWngForm::TWngForm;
    int exec() override
    {
        ++shown;
        OkPressed = false;
        findChild<QPushButton*>(button)->click();
        return result();
    }
    const char* button = "WngNOK";
    int shown = 0;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        keys = std::make_unique<KeyState>();
        StartForm();
    }
    void TearDown() override
    {
        StopForm();
        keys.reset();
    }
    // The main form and its message box, made and started as the program does.
    void StartForm()
    {
        form = std::make_unique<TEaselwinForm>();
        EaselwinForm = form.get();
        box = std::make_unique<TWngForm>(form.get());
        WngForm = box.get();
        form->resize(900, 700);
        form->show();
        form->FormActivate();
    }
    void StopForm()
    {
        WngForm = nullptr;
        box.reset();
        EaselwinForm = nullptr;
        form.reset();
    }

    // The bytes of the picture and of what the screen shows.
    std::vector<uint8_t> Work() const
    {
        const dib::Dib& d = *form->WorkBitmap;
        return {d.Bits8(), d.Bits8() + d.ByteSize()};
    }
    std::vector<uint8_t> Display() const
    {
        const dib::Dib& d = *form->DisplayBitmap;
        return {d.Bits8(), d.Bits8() + d.ByteSize()};
    }
    // A control of the tool pages, by its name.
    template <class W>
    W* Control(const char* name) const
    {
        W* w = form->NoteTool->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTemporaryDir config;
    std::unique_ptr<KeyState> keys;
    std::unique_ptr<TEaselwinForm> form;
    std::unique_ptr<TWngForm> box;
};
