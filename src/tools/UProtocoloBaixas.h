#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QStatusBar;

namespace orv {

class Database;
class DateEdit;
struct SessionSettings;

// Settles in the protocol system's database the protocol slips paid at the desks on one day.
class TfrmProtocoloBaixas : public QDialog
{
    Q_OBJECT

public:
    TfrmProtocoloBaixas(Database& db, const SessionSettings& session, QWidget* parent = nullptr);

private:
    void createLayout();
    void BtnBaixarClick();

    DateEdit* DateEdit1 = nullptr;
    QPushButton* BtnBaixar = nullptr;
    QPushButton* BtnFechar = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    Database& m_db;
    const SessionSettings& m_session;
};

} // namespace orv
