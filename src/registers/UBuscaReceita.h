#pragma once

#include "registers/SearchDialog.h"

class QLineEdit;
class QTimer;

namespace orv {

// Picks a revenue. Typing a description's beginning in the search box moves the grid to the first row
// whose description begins with it and completes the box with the rest of that description.
class TfrmBuscaReceita : public SearchDialogOf<TfrmBuscaReceita>
{
    Q_OBJECT

public:
    explicit TfrmBuscaReceita(Database& db, QWidget* parent = nullptr);

    // How long after the last key the grid moves.
    static constexpr int searchDelayMs = 100;

protected:
    QWidget* firstControl() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createSearchBox();
    void wwIncrementalSearch1Edited();
    void moveToTyped();

    QLineEdit* wwIncrementalSearch1 = nullptr;
    QTimer* m_searchDelay = nullptr;
    QString m_typed;         // what was typed, without the completion
    bool m_complete = false; // the last key added to the text (deleting must not bring the completion back)
};

} // namespace orv
