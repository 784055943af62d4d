#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// A clerk's keyboard in window tests: the keys go where the focus is.
struct ClerkKeys {
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), Qt::Key(k), modifiers);
        QApplication::processEvents();
    }
    static void typeLatin(const QString& text) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClicks(focus(), text);
        QApplication::processEvents();
    }
    // Chinese comes from the input method: its commit string.
    static void typeChinese(const QString& text) {
        ASSERT_NE(focus(), nullptr);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(focus(), &commit);
        QApplication::processEvents();
    }
};
