// Everything a cashier sees on both entry screens, step by step through a day's work, held against the
// text kept in tests/data/screens/: every control of the window (shown, usable, read-only, text or value,
// choice, page, colours, font), the focus, the grid's rows and the boxes each step asked.
//
// A change to what the screens show fails here with the first line that differs; the whole text is left
// beside the test as <scenario>.actual.txt. When the change is meant, run the test with ORV_SCREENS_WRITE=1
// to write the kept texts anew, and read their diff before committing them.

#include "cashier/EntryScreenTesting.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {

const QDate day(2026, 12, 1);

QString yesNo(bool value, const char* yes, const char* no)
{
    return QLatin1String(value ? yes : no);
}

// A role's colour in the three groups, once when they agree; nothing where it is the style's own for the
// control, so that the colours the screen sets stand out.
QString colour(const QWidget* widget, QPalette::ColorRole role)
{
    const QPalette& palette = widget->palette();
    const QPalette own = QApplication::palette(widget);
    bool same = true;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        same = same && palette.color(group, role) == own.color(group, role);
    if (same)
        return QString();
    const QString active = palette.color(QPalette::Active, role).name(QColor::HexArgb);
    const QString inactive = palette.color(QPalette::Inactive, role).name(QColor::HexArgb);
    const QString disabled = palette.color(QPalette::Disabled, role).name(QColor::HexArgb);
    if (active == inactive && active == disabled)
        return active;
    return active + u'/' + inactive + u'/' + disabled;
}

QString quoted(QString text)
{
    return u'"' +
           text.replace(u'\\', QStringLiteral("\\\\"))
               .replace(u'\n', QStringLiteral("\\n"))
               .replace(u'\r', QStringLiteral("\\r")) +
           u'"';
}

// The rows of a grid as its cells show them: text, and the colours the model gives a cell.
void modelRows(const QAbstractItemView* view, const QString& path, QStringList& out)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const auto* table = qobject_cast<const QTableView*>(view);
    QStringList header;
    for (int column = 0; column < model->columnCount(); ++column) {
        QString text = model->headerData(column, Qt::Horizontal).toString();
        // Widths follow the fonts a machine has: left out.
        if (table && table->isColumnHidden(column))
            text += QStringLiteral("(hidden)");
        header << text;
    }
    out << path + QStringLiteral(" columns: ") + header.join(QStringLiteral(" | "));
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            QString cell = quoted(index.data(Qt::DisplayRole).toString());
            for (const auto& [role, name] :
                 {std::pair{Qt::ForegroundRole, "fg"}, std::pair{Qt::BackgroundRole, "bg"}}) {
                const QVariant value = index.data(role);
                if (value.isValid())
                    cell += QStringLiteral(" %1=%2").arg(QLatin1String(name),
                                                         value.value<QBrush>().color().name(QColor::HexArgb));
            }
            const QVariant alignment = index.data(Qt::TextAlignmentRole);
            if (alignment.isValid())
                cell += QStringLiteral(" align=%1").arg(alignment.toInt());
            cells << cell;
        }
        out << path + QStringLiteral(" row %1: ").arg(row) + cells.join(QStringLiteral(" | "));
    }
    const QModelIndex current = view->currentIndex();
    QList<int> selected;
    if (view->selectionModel())
        for (const QModelIndex& index : view->selectionModel()->selectedRows())
            selected << index.row();
    std::sort(selected.begin(), selected.end());
    QStringList selectedText;
    for (int row : selected)
        selectedText << QString::number(row);
    out << path + QStringLiteral(" current %1,%2 selected [%3]")
                      .arg(current.row())
                      .arg(current.column())
                      .arg(selectedText.join(u','));
}

// One line for the control, the grid's rows after it.
void describe(const QWidget* widget, const QWidget* window, const QString& indent, const QString& name,
              QStringList& out)
{
    const QString path = indent + name;
    QStringList parts{path, QLatin1String(widget->metaObject()->className()),
                      yesNo(widget->isVisible(), "shown", "hidden"), yesNo(widget->isEnabled(), "on", "off")};
    if (widget == QApplication::focusWidget())
        parts << QStringLiteral("FOCUS");
    for (const auto& [role, name] :
         {std::pair{widget->foregroundRole(), "fg="}, std::pair{widget->backgroundRole(), "bg="}})
        if (const QString shown = colour(widget, role); !shown.isEmpty())
            parts << QLatin1String(name) + shown;
    if (widget->autoFillBackground())
        parts << QStringLiteral("filled");
    if (!widget->styleSheet().isEmpty())
        parts << QStringLiteral("style=") + quoted(widget->styleSheet());
    if (widget->font() != window->font())
        parts << QStringLiteral("font=%1/%2%3")
                     .arg(widget->font().family())
                     .arg(widget->font().pointSize())
                     .arg(widget->font().bold() ? QStringLiteral("/bold") : QString());
    if (!widget->toolTip().isEmpty())
        parts << QStringLiteral("tip=") + quoted(widget->toolTip());

    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        parts << quoted(label->text());
        if (!label->pixmap().isNull())
            parts
                << QStringLiteral("pixmap %1x%2").arg(label->pixmap().width()).arg(label->pixmap().height());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        if (edit->isReadOnly())
            parts << QStringLiteral("read-only");
        parts << quoted(edit->text());
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        if (spin->isReadOnly())
            parts << QStringLiteral("read-only");
        parts << quoted(spin->text());
    } else if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        if (text->isReadOnly())
            parts << QStringLiteral("read-only");
        parts << quoted(text->toPlainText());
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        if (plain->isReadOnly())
            parts << QStringLiteral("read-only");
        parts << quoted(plain->toPlainText());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        QStringList items;
        const auto* model = combo->model();
        for (int n = 0; n < combo->count(); ++n) {
            const bool enabled =
                model->flags(model->index(n, combo->modelColumn())).testFlag(Qt::ItemIsEnabled);
            items << (enabled ? QString() : QStringLiteral("~")) + combo->itemText(n);
        }
        parts << QStringLiteral("#%1").arg(combo->currentIndex()) << quoted(combo->currentText())
              << QStringLiteral("[") + items.join(u'|') + u']';
        if (combo->isEditable())
            parts << QStringLiteral("editable");
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        parts << quoted(button->text());
        if (button->isCheckable())
            parts << yesNo(button->isChecked(), "checked", "unchecked");
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
        QStringList pages;
        for (int n = 0; n < tabs->count(); ++n)
            pages << tabs->tabText(n) + (tabs->isTabEnabled(n) ? QString() : QStringLiteral("(off)")) +
                         (tabs->isTabVisible(n) ? QString() : QStringLiteral("(hidden)"));
        parts << QStringLiteral("page %1").arg(tabs->currentIndex()) << u'[' + pages.join(u'|') + u']';
    } else if (const auto* stack = qobject_cast<const QStackedWidget*>(widget)) {
        parts << QStringLiteral("page %1").arg(stack->currentIndex());
    } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        parts << quoted(box->title());
        if (box->isCheckable())
            parts << yesNo(box->isChecked(), "checked", "unchecked");
    } else if (const auto* progress = qobject_cast<const QProgressBar*>(widget)) {
        parts << QStringLiteral("%1 of %2..%3")
                     .arg(progress->value())
                     .arg(progress->minimum())
                     .arg(progress->maximum());
    } else if (const auto* slider = qobject_cast<const QAbstractSlider*>(widget)) {
        parts << QStringLiteral("at %1").arg(slider->value());
    }
    if (widget->isWindow())
        parts << QStringLiteral("window ") + quoted(widget->windowTitle());
    out << parts.join(u' ');

    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (view && !qobject_cast<const QHeaderView*>(widget))
        modelRows(view, path, out);
}

// The control and its children indented below it, each child named by its object name or, unnamed, by its
// class and place among the unnamed of its class; children in the order of those names, so that only what is
// shown counts, not the order the controls were made in.
void walk(const QWidget* widget, const QWidget* window, const QString& indent, const QString& name,
          QStringList& out)
{
    describe(widget, window, indent, name, out);
    // A hidden window shows nothing, and a combo's list is its items (both made when first needed).
    if ((widget != window && widget->isWindow() && !widget->isVisible()) ||
        qobject_cast<const QComboBox*>(widget))
        return;
    QList<std::pair<QString, const QWidget*>> children;
    QHash<QString, int> unnamed;
    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child)
            continue;
        QString name = child->objectName();
        if (name.isEmpty()) {
            const QString className = QLatin1String(child->metaObject()->className());
            name = className + u'#' + QString::number(unnamed[className]++);
        }
        children.append({name, child});
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [childName, child] : children)
        walk(child, window, indent + QStringLiteral("  "), childName, out);
}

// A screen walked through a scenario; after each step what it shows is added to the text.
class Tour
{
public:
    explicit Tour(bool variant, const QString& org) : m_variant(variant), m_org(org)
    {
        m_screen.session().orgCode = org;
    }

    EntryScreen& screen() { return m_screen; }
    bool variant() const { return m_variant; }

    void open()
    {
        if (m_variant)
            m_screen.openVariant();
        else
            m_screen.open();
        shown(QStringLiteral("opened"));
    }

    // What the window shows now, and the boxes the step asked with the answers given.
    void shown(const QString& step)
    {
        QCoreApplication::processEvents();
        m_text << QStringLiteral("## ") + step;
        if (m_screen.boxes().pendingAnswers() > 0 && m_unasked.isEmpty())
            m_unasked = step;
        for (const ScriptedMessages::Box& box : m_screen.boxes().boxes())
            m_text << QStringLiteral("box ") + quoted(box.text) +
                          QStringLiteral(" answered %1").arg(int(box.answer));
        m_screen.boxes().clear();
        QWidget* window = m_screen.window();
        walk(window, window, QString(), window->objectName(), m_text);
        m_text << QString();
    }

    QString text() const { return m_text.join(u'\n'); }
    // The first step after which an answer queued for a box was left unasked: the scenario went astray.
    QString unasked() const { return m_unasked; }

    // ---- steps ----
    void openBatch(const QDate& date = day)
    {
        m_screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma a ABERTURA?"
        m_screen.openBatch(1, 2, date);
    }

    QString slip(qint64 cents, const QString& due = QStringLiteral("20261210")) const
    {
        return Collection().org(m_org).value(cents).due(due).code();
    }

    // The last amount field: leaving it records the receipt.
    QString recordingField() const
    {
        return m_variant ? QStringLiteral("CurrencyEdtJuros") : QStringLiteral("CurrencyEdtExtra3");
    }

    // Enter through the fields the slip filled up to the recording one (not left).
    void toRecordingField()
    {
        while (m_screen.focused() && m_screen.focusedName() != recordingField())
            m_screen.enter();
    }

    // Leaving the recording field: authenticated, no third copy.
    void recordIt()
    {
        m_screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
        m_screen.enter();
    }

    void chooseMovement(int index)
    {
        m_screen.click("CbboxMovimento");
        QComboBox* combo = m_screen.combo("CbboxMovimento");
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
    }

    // The whole of a receipt, from Insert to recorded.
    void record(qint64 cents)
    {
        m_screen.key(Qt::Key_Insert);
        m_screen.type(slip(cents));
        toRecordingField();
        recordIt();
    }

    // The amount handed over: the standard screen's paid value, or the variant's cash and cheque.
    void payTyping(const QString& cash, const QString& cheque = QStringLiteral("0"))
    {
        m_screen.type(cash);
        if (m_variant)
            m_screen.type(cheque);
    }
    // Leaving the payment with "Realizar novo lançamento?" answered Sim.
    void payFinish()
    {
        m_screen.boxes().queueAnswer(MsgButton::Yes);
        m_screen.enter();
    }

    void showGrid()
    {
        m_screen.get<QTabWidget>("PageControl")->setCurrentIndex(1);
        m_screen.click("DBGrid1");
    }
    void showEntryPage() { m_screen.get<QTabWidget>("PageControl")->setCurrentIndex(0); }

    // Alt+F10 with "Deseja SAIR deste lote?" answered Sim.
    void leaveBatch()
    {
        m_screen.boxes().queueAnswer(MsgButton::Yes);
        m_screen.key(Qt::Key_F10, Qt::AltModifier);
    }

    void usePix()
    {
        // The treasury's key, a CNPJ ("J").
        m_screen.db().exec(
            QStringLiteral("INSERT INTO pix_parametros (pxp_codigo, pxp_tipo_chave, pxp_chave, "
                           "pxp_nome, pxp_cidade) VALUES (1, 'J', '12345678000195', "
                           "'PREF MUN DE CORVELINA', 'CORVELINA')"));
    }

    // F6 with "Pagamento PIX recebido?" answered.
    void payByPix(bool yes)
    {
        m_screen.boxes().queueAnswer(yes ? MsgButton::Yes : MsgButton::No);
        m_screen.key(Qt::Key_F6);
    }

private:
    bool m_variant;
    QString m_org;
    EntryScreen m_screen;
    QStringList m_text;
    QString m_unasked;
};

using Scenario = std::function<void(Tour&)>;

// A receipt from the batch panel to its payment and the grid.
void receipt(Tour& t)
{
    t.open();
    t.openBatch();
    t.shown(QStringLiteral("batch opened"));
    t.screen().key(Qt::Key_Insert);
    t.shown(QStringLiteral("Insert"));
    t.screen().type(t.slip(12345));
    t.shown(QStringLiteral("slip read"));
    t.toRecordingField();
    t.shown(QStringLiteral("at the recording field"));
    t.recordIt();
    t.shown(QStringLiteral("recorded"));
    if (t.variant()) {
        t.screen().type(QStringLiteral("100"));
        t.shown(QStringLiteral("cash typed"));
        t.screen().type(QStringLiteral("50"));
        t.shown(QStringLiteral("cheque typed"));
    } else {
        t.screen().type(QStringLiteral("200"));
        t.shown(QStringLiteral("paid value typed"));
    }
    t.payFinish();
    t.shown(QStringLiteral("paid"));
    t.record(2000);
    t.payTyping(QStringLiteral("20"));
    t.payFinish();
    t.shown(QStringLiteral("second receipt paid"));
    t.showGrid();
    t.shown(QStringLiteral("grid"));
    t.screen().enter();
    t.shown(QStringLiteral("grid row chosen"));
    t.leaveBatch();
    t.shown(QStringLiteral("batch left"));
}

// An accumulation (the variant's customer block) of two receipts paid at once.
void accumulation(Tour& t)
{
    t.open();
    t.openBatch();
    if (t.variant())
        t.screen().key(Qt::Key_Insert);
    t.screen().key(Qt::Key_F9);
    t.shown(QStringLiteral("F9: started"));
    t.record(10000);
    t.shown(QStringLiteral("first receipt"));
    t.record(2345);
    t.shown(QStringLiteral("second receipt"));
    t.screen().key(Qt::Key_F9);
    t.shown(QStringLiteral("F9: ended"));
    t.payTyping(QStringLiteral("200"));
    t.shown(QStringLiteral("paid typed"));
    t.payFinish();
    t.shown(QStringLiteral("paid"));
    t.showGrid();
    t.shown(QStringLiteral("grid"));
}

// A receipt reversed, and a reversal refused.
void reversal(Tour& t)
{
    t.open();
    t.openBatch();
    t.record(5000);
    t.payTyping(QStringLiteral("50"));
    t.payFinish();
    t.screen().key(Qt::Key_Insert);
    t.chooseMovement(1);
    t.shown(QStringLiteral("movement E"));
    t.screen().click("EdtSeqEstorno");
    t.screen().boxes().queueAnswers({MsgButton::Yes, MsgButton::No}); // reverse it; no third copy
    t.screen().type(QStringLiteral("1"));
    t.shown(QStringLiteral("sequence 1 reversed"));
    if (!t.variant()) {
        t.payTyping(QStringLiteral("0"));
        t.payFinish();
        t.shown(QStringLiteral("reversal paid"));
    }
    t.screen().key(Qt::Key_Insert);
    t.chooseMovement(1);
    t.screen().click("EdtSeqEstorno");
    t.screen().type(QStringLiteral("1"));
    t.shown(QStringLiteral("already reversed"));
    t.showGrid();
    t.shown(QStringLiteral("grid"));
}

// A stored receipt shown read-only after the batch is resumed, corrected, saved.
void correction(Tour& t)
{
    t.open();
    t.openBatch();
    t.record(12345);
    t.payTyping(QStringLiteral("200"));
    t.payFinish();
    t.leaveBatch();
    t.screen().openBatch(1, 2, day);
    t.shown(QStringLiteral("batch resumed"));
    t.screen().get<QPushButton>("BtnEditar")->click();
    t.shown(QStringLiteral("Editar"));
    t.screen().field("EdtCodigoBarras")->setText(t.slip(12345, QStringLiteral("20261211")));
    auto* instalment = t.screen().window()->findChild<QLineEdit*>(QStringLiteral("EdtParcelaTributo"));
    if (instalment && instalment->isEnabled())
        instalment->setText(QStringLiteral("7"));
    t.screen().boxes().queueAnswer(MsgButton::Yes); // "Deseja realmente salvar as alterações efetuadas?"
    t.screen().get<QPushButton>("BtnSalvar")->click();
    t.shown(QStringLiteral("Salvar"));
    t.screen().get<QPushButton>("BtnEditar")->click();
    t.screen().boxes().queueAnswer(MsgButton::No);
    t.screen().key(Qt::Key_Escape);
    t.shown(QStringLiteral("Editar, Esc, Não"));
}

// Paid by PIX: declined once, then received.
void paidByPix(Tour& t)
{
    t.usePix();
    t.open();
    t.openBatch();
    t.record(5000);
    t.shown(QStringLiteral("recorded"));
    t.payByPix(false);
    t.shown(QStringLiteral("F6, Não"));
    t.payByPix(true);
    t.shown(QStringLiteral("F6, Sim"));
    t.screen().key(Qt::Key_F9);
    t.record(3000);
    t.record(2000);
    t.screen().key(Qt::Key_F9);
    t.shown(QStringLiteral("a block ended"));
    t.payByPix(true);
    t.shown(QStringLiteral("the block paid by PIX"));
    t.showGrid();
    t.shown(QStringLiteral("grid"));
}

// The variant's automatic blocks: ticked on the day before, a new batch opened with its block started, the
// block paid and the next started.
void automaticBlocks(Tour& t)
{
    t.open();
    t.openBatch(day.addDays(-1));
    t.screen().click("ChkBxAcumuloAutomatico");
    t.screen().key(Qt::Key_Space);
    t.shown(QStringLiteral("ticked"));
    t.leaveBatch();
    t.openBatch();
    t.shown(QStringLiteral("batch opened again"));
    t.record(5000);
    t.shown(QStringLiteral("first receipt"));
    t.screen().key(Qt::Key_F9);
    t.shown(QStringLiteral("F9"));
    t.payTyping(QStringLiteral("100"));
    t.payFinish();
    t.shown(QStringLiteral("paid, the next block started"));
    t.screen().key(Qt::Key_F9);
    t.shown(QStringLiteral("F9 on the empty block"));
}

// The payment's questions answered both ways: an amount below what is owed refused and then taken, "Realizar
// novo lançamento?" declined, and Insert finishing the payment; the variant's sum typed over, and the cash
// changed after a refusal.
void paymentAnswers(Tour& t)
{
    t.open();
    t.openBatch();
    t.record(12345);
    t.shown(QStringLiteral("recorded"));
    if (t.variant()) {
        t.screen().type(QStringLiteral("30"));
        t.screen().type(QStringLiteral("10"));
        t.shown(QStringLiteral("the sum below what is owed"));
        t.screen().boxes().queueAnswer(MsgButton::No); // less than owed: not taken
        t.screen().enter();
        t.shown(QStringLiteral("below, refused"));
        t.screen().type(QStringLiteral("160"));
        t.screen().boxes().queueAnswer(MsgButton::No); // "Realizar novo lançamento?"
        t.screen().key(Qt::Key_Insert);
        t.shown(QStringLiteral("cash changed, Insert, new receipt declined"));
        t.screen().enter(); // from the cash to the cheque
        t.screen().enter(); // and to "Valor Pago"
        t.shown(QStringLiteral("the sum again"));
        t.screen().boxes().queueAnswer(MsgButton::Yes);
        t.screen().type(QStringLiteral("180"));
        t.shown(QStringLiteral("the sum typed over, paid"));
    } else {
        t.screen().boxes().queueAnswer(MsgButton::No); // less than owed: not taken
        t.screen().type(QStringLiteral("100"));
        t.shown(QStringLiteral("below, refused"));
        t.screen().boxes().queueAnswer(MsgButton::Yes);
        t.screen().type(QStringLiteral("100"));
        t.shown(QStringLiteral("below, taken"));
        t.screen().boxes().queueAnswer(MsgButton::No); // "Realizar novo lançamento?"
        t.screen().enter();
        t.shown(QStringLiteral("new receipt declined"));
        t.screen().type(QStringLiteral("200"));
        t.shown(QStringLiteral("more than owed"));
        t.screen().boxes().queueAnswer(MsgButton::Yes);
        t.screen().key(Qt::Key_Insert);
        t.shown(QStringLiteral("Insert finished the payment"));
    }
    t.showGrid();
    t.shown(QStringLiteral("grid"));
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TstScreenStates : public QObject
{
    Q_OBJECT

private slots:
    void screens_data();
    void screens();
};

void TstScreenStates::screens_data()
{
    QTest::addColumn<bool>("variant");
    QTest::addColumn<QString>("org");
    QTest::addColumn<Scenario>("scenario");
    const std::pair<const char*, Scenario> both[] = {
        {"receipt", receipt},   {"accumulation", accumulation},
        {"reversal", reversal}, {"correction", correction},
        {"pix", paidByPix},     {"payment-answers", paymentAnswers}};
    for (const auto& [name, scenario] : both) {
        QTest::newRow(qPrintable(QStringLiteral("standard-%1").arg(QLatin1String(name))))
            << false << QStringLiteral("9999") << scenario;
        QTest::newRow(qPrintable(QStringLiteral("variant-%1").arg(QLatin1String(name))))
            << true << QStringLiteral("3248") << scenario;
    }
    QTest::newRow("variant-automatic-blocks") << true << QStringLiteral("3248") << Scenario(automaticBlocks);
    QTest::newRow("variant-0777-receipt") << true << QStringLiteral("0777") << Scenario(receipt);
}

void TstScreenStates::screens()
{
    QFETCH(bool, variant);
    QFETCH(QString, org);
    QFETCH(Scenario, scenario);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    Tour tour(variant, org);
    if (org == u"0777")
        tour.screen().db().exec(
            QStringLiteral("INSERT INTO tributos_receita VALUES ('0777', 1, 1, 2, '000000')"));
    scenario(tour);
    QVERIFY2(tour.unasked().isEmpty(),
             qPrintable(QStringLiteral("an answer left unasked at ") + tour.unasked()));
    const QString actual = tour.text();

    const QString path = qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/tests/data/screens/") +
                         name + QStringLiteral(".txt");
    if (qEnvironmentVariableIntValue("ORV_SCREENS_WRITE") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        out.write(actual.toUtf8() + '\n');
        qInfo("written %s", qPrintable(path));
        return;
    }
    QFile kept(path);
    QVERIFY2(kept.open(QIODevice::ReadOnly),
             qPrintable(path + QStringLiteral(": missing (ORV_SCREENS_WRITE=1)")));
    const QStringList expected = QString::fromUtf8(kept.readAll()).chopped(1).split(u'\n');
    const QStringList lines = actual.split(u'\n');
    if (expected == lines)
        return;
    QFile left(name + QStringLiteral(".actual.txt"));
    if (left.open(QIODevice::WriteOnly | QIODevice::Truncate))
        left.write(actual.toUtf8() + '\n');
    QString step;
    for (qsizetype n = 0; n < std::max(expected.size(), lines.size()); ++n) {
        if (lines.value(n).startsWith(QStringLiteral("## ")))
            step = lines.value(n);
        if (expected.value(n) != lines.value(n))
            QFAIL(qPrintable(
                QStringLiteral("%1, line %2 (%3):\n   kept: %4\n    now: %5\nthe whole text: %6")
                    .arg(name)
                    .arg(n + 1)
                    .arg(step, expected.value(n), lines.value(n), QFileInfo(left).absoluteFilePath())));
    }
}

QTEST_MAIN(TstScreenStates)
#include "tst_screenstates.moc"
