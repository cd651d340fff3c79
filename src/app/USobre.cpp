/*
 * Shows the about box: the logo on the left; the titles, the maker's name and contact labels and
 * the executable's modification time on the right; and a single Ok button that accepts. The
 * one-argument constructor delegates to the two-argument one with the running program's path.
 * createLayout builds all the widgets, and only then is the window's size fixed to its size hint.
 */
#include "app/USobre.h"

#include "app/MakerInfo.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// Bold and enlarged by pointSizeDelta from the label's default: with a 9-point default, delta 6
// gives 15 points and delta 2 gives 11.
QLabel* titleLabel(QWidget* parent, const QString& text, int pointSizeDelta)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + pointSizeDelta);
    label->setFont(font);
    return label;
}

QString lastUpdateText(const QString& executablePath)
{
    // For a path that does not exist the time is invalid, and the label then shows only the
    // prefix.
    const QDateTime modified = QFileInfo(executablePath).lastModified();
    // Day, month, four-digit year and 24-hour time with seconds.
    return QStringLiteral("Última Atualização: ") + modified.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

TfrmSobre::TfrmSobre(QWidget* parent) : TfrmSobre(QCoreApplication::applicationFilePath(), parent) {}

TfrmSobre::TfrmSobre(const QString& executablePath, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("ORV - Sobre o Sistema"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout(executablePath);
    // Fixed after the layout exists, so the box is exactly as large as its contents and cannot be
    // resized.
    setFixedSize(sizeHint());
}

void TfrmSobre::createLayout(const QString& executablePath)
{
    QLabel* picture = createLabel(this, QStringLiteral("Image1"));
    picture->setPixmap(maker::logo());
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->addWidget(titleLabel(this, QStringLiteral("ORV - Caixa"), 6));
    texts->addWidget(titleLabel(this, QStringLiteral("Sistema de Orvalis"), 2));
    texts->addSpacing(8);
    texts->addWidget(new QLabel(maker::name(), this));
    texts->addWidget(maker::createWebLabel(this));
    texts->addWidget(maker::createEmailLabel(this));
    texts->addSpacing(8);
    RxLblAtualizacao = createLabel(this, QStringLiteral("RxLblAtualizacao"), lastUpdateText(executablePath));
    texts->addWidget(RxLblAtualizacao);
    // The stretch keeps the texts at the top when the logo is taller than they are.
    texts->addStretch();

    auto* body = new QHBoxLayout;
    body->setSpacing(18);
    body->addWidget(picture);
    body->addLayout(texts);

    BtnOk = createButton(this, QStringLiteral("BtnOk"), QStringLiteral("Ok"), QStringLiteral("Fechar"));
    // As the default button, Enter closes the box.
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, guarded(this, &QDialog::accept));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(body);
    layout->addSpacing(10);
    layout->addLayout(buttons);
}

} // namespace orv
