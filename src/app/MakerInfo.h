#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QUrl>

namespace orv::maker {

// Who made the program, as the main window's logo panel and the about box show it.
QString name();
QString phones();
QString webAddress();
QString emailAddress();

QUrl webUrl();  // opened in the default browser
QUrl mailUrl(); // a new mail in the default mail program

// The maker's emblem, drawn on first use and kept.
QPixmap logo();

// A label that shows its text as a link and, on a left click anywhere on it, hands its address to the
// desktop (QDesktopServices), so the default browser or mail program takes it.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    LinkLabel(const QString& text, const QUrl& url, QWidget* parent = nullptr);
    QUrl url() const { return m_url; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_url;
};

LinkLabel* createWebLabel(QWidget* parent);
LinkLabel* createEmailLabel(QWidget* parent);

} // namespace orv::maker
