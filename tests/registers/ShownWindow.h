#pragma once

#include "Controls.h"
#include "data/Database.h"
#include "ui/Messages.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace orv::test {

// A window shown and active, as its menu item or key opens it, its controls found by objectName.
template <typename Window> struct ShownWindow
{
    template <typename... Args>
    explicit ShownWindow(Args&&... args) : window(std::make_unique<Window>(std::forward<Args>(args)...))
    {
        window->show();
        active = QTest::qWaitForWindowActive(window.get());
    }
    template <typename T> T* child(const char* name) const { return test::child<T>(window.get(), name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    std::unique_ptr<Window> window;
    bool active = false;
};

// The statements this connection has prepared, as the server got them: the exact text, line breaks
// included, with each named parameter sent as "?".
inline QStringList preparedStatements(Database& db)
{
    db.commit(); // the monitoring tables keep one snapshot per transaction
    QStringList texts;
    for (const Row& row : db.query(QStringLiteral("SELECT CAST(MON$SQL_TEXT AS VARCHAR(8000)) AS sql_text "
                                                  "FROM MON$STATEMENTS "
                                                  "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")))
        texts << row.toString(u"sql_text");
    return texts;
}

// A statement as written in the program, in the form the server receives it.
inline QString asSent(QString sql)
{
    static const QRegularExpression parameter(QStringLiteral(":p_[A-Za-z0-9_]+"));
    return sql.replace(parameter, QStringLiteral("?"));
}

// The rows of a test of the two buttons that leave an empty record: Excluir (answered Sim) and Cancelar.
inline void addClearingButtonRows()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Excluir answered Sim") << "BtnExcluir" << true;
    QTest::newRow("Cancelar") << "BtnCancelar" << false;
}

// One of those rows as its case takes it: the button, and whether it deletes, Excluir's question then queued
// to be answered Sim.
struct ClearingButton
{
    QString button;
    bool deleted = false;
};
inline ClearingButton fetchClearingButton(ScriptedMessages& messages)
{
    QFETCH(QString, button);
    QFETCH(bool, deleted);
    if (deleted)
        messages.queueAnswer(MsgButton::Yes);
    return {button, deleted};
}

} // namespace orv::test
