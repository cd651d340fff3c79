#pragma once

#include "Controls.h"
#include "TestDatabase.h"
#include "registers/UCadPadrao.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <exception>

namespace orv::test {

// The program's last-resort error handler: an error that escapes an event handler is shown in an error box
// and the event loop goes on. The registers leave database errors to it.
class ErrorShowingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            showError(activeWindow(), error);
        }
        return true;
    }
};

inline QLineEdit* edit(const QObject* window, const char* name)
{
    return child<QLineEdit>(window, name);
}

inline QPushButton* button(const QObject* window, const char* name)
{
    return child<QPushButton>(window, name);
}

inline void press(const QObject* window, const char* name)
{
    QTest::mouseClick(button(window, name), Qt::LeftButton);
}

// Replaces the field's text as a user would, then presses Enter to move on.
inline void typeAndEnter(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The texts of one grid column, top to bottom, joined by commas.
inline QString gridColumn(const QTableView* grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, column).data().toString();
    return values.join(u',');
}

inline void clickTitle(QTableView* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

inline QPoint cellCentre(const QTableView* grid, int row, int column = 0)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// A widget's double click is a click followed by the second press.
inline void doubleClick(QWidget* widget, QPoint position)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
}

// A search on the search page: criterion and option by index, the keyword typed in.
inline void search(const QObject* window, int criterion, int option, const QString& keyword)
{
    child<QComboBox>(window, "CbboxPesquisarPor")->setCurrentIndex(criterion);
    if (option >= 0) {
        auto* options = window->findChild<QComboBox*>(QStringLiteral("CbboxOpcao"));
        if (!options)
            options = child<QComboBox>(window, "CbBoxOpcao");
        options->setCurrentIndex(option);
    }
    QLineEdit* field = edit(window, "EdtPalavraChave");
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, keyword);
    press(window, "BtnPesquisar");
}

} // namespace orv::test

// A test main under the program's error handler.
#define ORV_REGISTER_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        orv::test::ErrorShowingApplication app(argc, argv);                                                  \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
