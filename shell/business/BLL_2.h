#pragma once

#include <QString>

class QWidget;

// The shared business routines every window calls: message boxes, short input checks and small
// SQL fragments. Stateless.

// A message box with Windows-style flags (MB::...); returns the button pressed (ID::...).
int MsgBox(QWidget* handle, const QString& text, const QString& caption, int flags);
// As MsgBox with the text Text + "原因：" + Reason.
int MsgBoxWithReason(QWidget* handle, const QString& text, const QString& reason,
                     const QString& caption, int flags);
// True (and a warning) when value is empty; blanks count as filled.
bool CheckFilled(QWidget* handle, const QString& value, const QString& caption);
// True (and a warning) when value is 0.
bool CheckNotZero(QWidget* handle, const QString& caption, double value);
// Shows text when condition holds; returns condition.
bool WarnIf(QWidget* handle, bool condition, const QString& text);
// True and value set when text is an integer; a message only when caption is not empty.
bool CheckInteger(QWidget* handle, const QString& text, const QString& caption, int& value);
// As CheckInteger for a decimal number.
bool CheckFloat(QWidget* handle, const QString& text, const QString& caption, double& value);

QString IfThenStr(bool condition, const QString& a, const QString& b);
// " where " + condition, dropping a leading "and"; empty for an empty condition.
QString WhereClause(const QString& condition);
// The current-time function of the open account set's dialect.
QString DateFuncSQL();
