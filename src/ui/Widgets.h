#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orv {

class CurrencyEdit;
class DateEdit;
class SearchEdit;

// The controls of the windows, all made one way: the parent first (null for a control a layout adopts), then
// the control name the tests find it by, then what the user reads (caption, hint). Sizes, lengths and
// alignment stay with the form that lays the control out.

// Whether Enter may press a focused button: as Qt decides (in a dialog the focused button becomes the
// default, and Enter presses it), or never, where Enter belongs to the fields.
enum class ButtonEnter
{
    QtDefault,
    Never
};

QPushButton* createButton(QWidget* parent, const QString& name, const QString& caption,
                          const QString& hint = {}, ButtonEnter enter = ButtonEnter::QtDefault);

// QLineEdit's own limit: as good as none.
inline constexpr int anyLength = 32767;

QLineEdit* createEdit(QWidget* parent, const QString& name, const QString& hint = {},
                      int maxLength = anyLength);
// Digits 0 to 9 only (acceptDigitsOnly).
QLineEdit* createDigitsEdit(QWidget* parent, const QString& name, const QString& hint = {},
                            int maxLength = anyLength);
// Shows and keeps what is typed in upper case (forceUpperCase).
QLineEdit* createUpperCaseEdit(QWidget* parent, const QString& name, const QString& hint = {},
                               int maxLength = anyLength);
CurrencyEdit* createCurrencyEdit(QWidget* parent, const QString& name, const QString& hint = {},
                                 int decimals = 2);
DateEdit* createDateEdit(QWidget* parent, const QString& name, const QString& hint = {});
SearchEdit* createSearchEdit(QWidget* parent, const QString& name, const QString& hint = {});

QComboBox* createComboBox(QWidget* parent, const QString& name, const QString& hint = {});

// A label the window writes to, found by its name.
QLabel* createLabel(QWidget* parent, const QString& name, const QString& text = {});
// The caption of a field: its mnemonic ("&Nome") moves the focus to `buddy`.
QLabel* createCaption(QWidget* parent, const QString& text, QWidget* buddy);
// A file's name typed in `edit`, with the button that picks it ("...") at its right, as one row of a form.
QWidget* fileRow(QWidget* parent, QLineEdit* edit, QPushButton* button);

} // namespace orv
