// Both entry screens as views of their session: showing the session's state again after a step changes
// nothing a cashier sees, in every phase; a key whose action the screen state does not list is left to the
// control under the cursor; the batch's rows read again show everything; the bar-code field takes what the
// operation's code can hold.

#include "cashier/EntryScreenTesting.h"
#include "ui/Edits.h"
#include "ui/UiFuncoes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTableView>

using namespace orv;
using namespace orv::test;
using cashier::EntryAction;
using cashier::EntryPhase;

Q_DECLARE_METATYPE(orv::cashier::EntryAction)
Q_DECLARE_METATYPE(orv::cashier::EntryPhase)

namespace {

const QDate day(2026, 12, 1);

// The screens with the update every step ends with, run again by the test.
class StandardScreen : public cashier::TfrmLancamentos
{
public:
    using TfrmLancamentos::TfrmLancamentos;
    using TfrmLancamentos::updateControls;
};

class VariantScreen : public cashier::TfrmLancamentosKVL
{
public:
    using TfrmLancamentosKVL::TfrmLancamentosKVL;
    using TfrmLancamentosKVL::updateControls;
};

// One of the two screens on a fresh database, taken to a phase with keys.
class Screen
{
public:
    explicit Screen(bool variant) : m_variant(variant)
    {
        EntryScreen& s = m_screen;
        if (variant) {
            s.session().orgCode = QStringLiteral("3248");
            auto window =
                std::make_unique<VariantScreen>(s.db(), s.session(), s.ports(), s.openers(), s.folder());
            m_update = [window = window.get()] { window->updateControls(); };
            s.show(std::move(window));
        } else {
            auto window = std::make_unique<StandardScreen>(s.db(), s.session(), s.ports(), s.openers());
            m_update = [window = window.get()] { window->updateControls(); };
            s.show(std::move(window));
        }
    }

    EntryScreen& operator*() { return m_screen; }
    EntryScreen* operator->() { return &m_screen; }
    void updateAgain() { m_update(); }

    // The steps that lead to `phase` from the screen just opened.
    void reach(EntryPhase phase)
    {
        if (phase == EntryPhase::BatchPanel)
            return;
        openBatch();
        switch (phase) {
        case EntryPhase::BatchPanel:
            break;
        case EntryPhase::Typing:
            m_screen.key(Qt::Key_Insert);
            break;
        case EntryPhase::Reversing:
            m_screen.key(Qt::Key_Insert);
            m_screen.click("CbboxMovimento");
            QTest::keyClick(m_screen.focused(), Qt::Key_Down); // "E - Estorno (Saída)"
            break;
        case EntryPhase::Paying:
            record(10000);
            break;
        case EntryPhase::PayingKind: // the standard screen: "Valor Pago" typed, "Pagto em:" next
            record(10000);
            m_screen.type(QStringLiteral("200"));
            break;
        case EntryPhase::PayingBlock:
            m_screen.key(Qt::Key_F9);
            record(10000);
            record(5000);
            m_screen.key(Qt::Key_F9);
            break;
        case EntryPhase::Viewing:
        case EntryPhase::Correcting:
            // A receipt paid, the batch left and resumed: its receipt shown read-only.
            record(10000);
            pay(QStringLiteral("100"));
            m_screen.boxes().queueAnswer(MsgButton::Yes); // "Deseja SAIR deste lote?"
            m_screen.key(Qt::Key_F10, Qt::AltModifier);
            m_screen.openBatch(1, 2, day);
            if (phase == EntryPhase::Correcting)
                m_screen.get<QAbstractButton>("BtnEditar")->click();
            break;
        }
        m_screen.boxes().clear();
    }

private:
    void openBatch()
    {
        m_screen.boxes().queueAnswer(MsgButton::Yes); // "Confirma a ABERTURA?"
        m_screen.openBatch(1, 2, day);
        m_screen.boxes().clear();
    }

    // Insert, the slip scanned and Enter out of the amount that records it: authenticated, no third copy.
    void record(qint64 cents)
    {
        m_screen.boxes().queueAnswers({MsgButton::Yes, MsgButton::No});
        m_screen.key(Qt::Key_Insert);
        m_screen.type(
            m_variant
                ? Collection().org(QStringLiteral("3248")).value(cents).due(QStringLiteral("20261210")).code()
                : EntryScreen::slip(cents));
        const QString recordingField =
            m_variant ? QStringLiteral("CurrencyEdtJuros") : QStringLiteral("CurrencyEdtExtra3");
        while (m_screen.focused() && m_screen.focusedName() != recordingField)
            m_screen.enter();
        m_screen.enter();
    }

    // The amount handed over (the variant's in cash), and "Realizar novo lançamento?" answered Sim.
    void pay(const QString& amount)
    {
        m_screen.type(amount);
        if (m_variant)
            m_screen.type(QString()); // Cheque
        m_screen.boxes().queueAnswer(MsgButton::Yes);
        m_screen.enter();
    }

    bool m_variant;
    EntryScreen m_screen;
    std::function<void()> m_update;
};

QString colours(const QWidget* widget)
{
    const QPalette& palette = widget->palette();
    return palette.color(widget->foregroundRole()).name() + u'/' +
           palette.color(widget->backgroundRole()).name();
}

// What a cashier sees: the focused control, and every control with whether it can be used and is shown,
// its colours, and its text, page, choice or title.
QStringList look(QWidget* window)
{
    QCoreApplication::processEvents();
    const QWidget* focused = QApplication::focusWidget();
    QStringList lines{QStringLiteral("focus: ") + (focused ? focused->objectName() : QStringLiteral("none"))};
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (qsizetype n = 0; n < widgets.size(); ++n) {
        const QWidget* widget = widgets[n];
        QString line = QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(widget->objectName().isEmpty() ? QString::number(n) : widget->objectName(),
                                QLatin1String(widget->metaObject()->className()),
                                widget->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"),
                                widget->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                                colours(widget));
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            line += QStringLiteral(" \"%1\"").arg(label->text());
        else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            line += QStringLiteral(" \"%1\"").arg(edit->text());
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            line += QStringLiteral(" #%1").arg(combo->currentIndex());
        else if (const auto* stack = qobject_cast<const QStackedWidget*>(widget))
            line += QStringLiteral(" page %1").arg(stack->currentIndex());
        else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
            line += QStringLiteral(" \"%1\" %2").arg(box->title(), box->styleSheet());
        else if (const auto* check = qobject_cast<const QCheckBox*>(widget))
            line += check->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        lines << line;
    }
    return lines;
}

// Records whether a key press reached the control it was typed in.
class KeySpy : public QObject
{
public:
    explicit KeySpy(QWidget* control) : m_control(control) { control->installEventFilter(this); }
    ~KeySpy() override
    {
        if (m_control)
            m_control->removeEventFilter(this);
    }
    bool reached = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control && event->type() == QEvent::KeyPress)
            reached = true;
        return false;
    }

private:
    QPointer<QWidget> m_control;
};

QString screenName(bool variant)
{
    return variant ? QStringLiteral("variant") : QStringLiteral("standard");
}

} // namespace

class TstEntryScreenView : public QObject
{
    Q_OBJECT

private slots:
    void showingAgainChangesNothing_data();
    void showingAgainChangesNothing();
    void keyActsOnlyWhereListed_data();
    void keyActsOnlyWhereListed();
    void fieldKeptLooksFocused_data();
    void fieldKeptLooksFocused();
    void rowsReadAgainShowEverything_data();
    void rowsReadAgainShowEverything();
    void barcodeTakesWhatItsOperationReads_data();
    void barcodeTakesWhatItsOperationReads();
    void paidSumTypedOver();
};

void TstEntryScreenView::showingAgainChangesNothing_data()
{
    QTest::addColumn<bool>("variant");
    QTest::addColumn<EntryPhase>("phase");
    const std::pair<EntryPhase, const char*> phases[] = {{EntryPhase::BatchPanel, "batch panel"},
                                                         {EntryPhase::Viewing, "viewing"},
                                                         {EntryPhase::Typing, "typing"},
                                                         {EntryPhase::Reversing, "reversing"},
                                                         {EntryPhase::Paying, "paying"},
                                                         {EntryPhase::PayingKind, "paying kind"},
                                                         {EntryPhase::PayingBlock, "paying a block"},
                                                         {EntryPhase::Correcting, "correcting"}};
    for (const bool variant : {false, true})
        for (const auto& [phase, name] : phases)
            // The variant has no payment-kind list: the kind follows cash and cheque.
            if (!variant || phase != EntryPhase::PayingKind)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(screenName(variant), QLatin1String(name))))
                    << variant << phase;
}

// Updating the screen a second time shows the same screen: the focus, the page in front, what can be used,
// every text and colour.
void TstEntryScreenView::showingAgainChangesNothing()
{
    QFETCH(bool, variant);
    QFETCH(EntryPhase, phase);
    Screen screen(variant);
    screen.reach(phase);
    QCOMPARE(screen->window()->entry().phase(), phase);
    const cashier::EntryScreenState state = screen->window()->entry().screen();
    const QStringList before = look(screen->window());

    screen.updateAgain();

    QCOMPARE(look(screen->window()), before);
    QVERIFY(screen->window()->entry().screen() == state);
    QVERIFY(screen->boxes().texts().isEmpty());
}

void TstEntryScreenView::keyActsOnlyWhereListed_data()
{
    QTest::addColumn<bool>("variant");
    QTest::addColumn<EntryPhase>("phase");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<EntryAction>("action");
    QTest::addColumn<bool>("listed");
    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("standard, Esc in a correction") << false << EntryPhase::Correcting << int(Qt::Key_Escape)
                                                   << none << EntryAction::EndCorrection << true;
    QTest::newRow("standard, Esc while typing")
        << false << EntryPhase::Typing << int(Qt::Key_Escape) << none << EntryAction::EndCorrection << false;
    QTest::newRow("standard, F6 with no payment pending")
        << false << EntryPhase::Typing << int(Qt::Key_F6) << none << EntryAction::PayByPix << false;
    QTest::newRow("standard, Alt+F3 on an open batch")
        << false << EntryPhase::Typing << int(Qt::Key_F3) << alt << EntryAction::ReopenBatch << false;
    QTest::newRow("variant, Esc in a correction") << true << EntryPhase::Correcting << int(Qt::Key_Escape)
                                                  << none << EntryAction::EndCorrection << true;
    QTest::newRow("variant, Esc while paying")
        << true << EntryPhase::Paying << int(Qt::Key_Escape) << none << EntryAction::EndCorrection << false;
    QTest::newRow("variant, F7 while typing")
        << true << EntryPhase::Typing << int(Qt::Key_F7) << none << EntryAction::AutomaticBlocks << true;
    QTest::newRow("variant, F7 on a receipt shown read-only")
        << true << EntryPhase::Viewing << int(Qt::Key_F7) << none << EntryAction::AutomaticBlocks << false;
}

// The key table takes a key only where the screen state lists its action; elsewhere the key goes on to the
// control under the cursor and the screen stays as it was.
void TstEntryScreenView::keyActsOnlyWhereListed()
{
    QFETCH(bool, variant);
    QFETCH(EntryPhase, phase);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(EntryAction, action);
    QFETCH(bool, listed);
    Screen screen(variant);
    screen.reach(phase);
    QCOMPARE(screen->window()->entry().screen().actions.testFlag(action), listed);
    const QStringList before = look(screen->window());
    QWidget* control = screen->focused();
    QVERIFY(control);
    KeySpy spy(control);
    if (listed && action == EntryAction::EndCorrection)
        screen->boxes().queueAnswer(MsgButton::No); // "Deseja realmente salvar as alterações efetuadas?"

    screen->key(key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(spy.reached, !listed);
    QVERIFY(screen->window()->isVisible());
    if (!listed) {
        QCOMPARE(look(screen->window()), before);
        QVERIFY(screen->boxes().texts().isEmpty());
    } else if (action == EntryAction::EndCorrection) {
        QCOMPARE(screen->boxes().texts(),
                 QStringList{QStringLiteral("Deseja realmente salvar as alterações efetuadas?")});
    } else {
        QVERIFY(screen->get<QCheckBox>("ChkBxAcumuloAutomatico")->isChecked());
    }
}

void TstEntryScreenView::fieldKeptLooksFocused_data()
{
    QTest::addColumn<bool>("variant");
    QTest::newRow("standard") << false;
    QTest::newRow("variant") << true;
}

// A step that keeps the cashier in the field he typed in leaves the field looking focused: desk "0" is
// refused and the cursor stays in the desk field, in the colour of the field being typed in.
void TstEntryScreenView::fieldKeptLooksFocused()
{
    QFETCH(bool, variant);
    Screen screen(variant);
    screen->click("CbEdtCaixa");
    screen->type(QStringLiteral("0"));
    QCOMPARE(screen->boxes().texts(),
             QStringList{QStringLiteral("Não há caixa cadastrado com o código \"0\".")});
    QCOMPARE(screen->focusedName(), QStringLiteral("CbEdtCaixa"));
    QCOMPARE(screen->field("CbEdtCaixa")->palette().color(QPalette::Active, QPalette::Base), focusColour);
}

void TstEntryScreenView::rowsReadAgainShowEverything_data()
{
    QTest::addColumn<bool>("variant");
    QTest::newRow("standard") << false;
    QTest::newRow("variant") << true;
}

// An update shows only what the step changed; once the batch's rows are read again (a title clicked) it
// shows everything, whatever the labels and panels were left showing.
void TstEntryScreenView::rowsReadAgainShowEverything()
{
    QFETCH(bool, variant);
    Screen screen(variant);
    screen.reach(EntryPhase::Viewing);
    QHeaderView* titles = screen->get<QTableView>("DBGrid1")->horizontalHeader();
    emit titles->sectionClicked(0);
    const QStringList before = look(screen->window());
    screen->get<QLabel>("LblValAutenticado")->setText(QStringLiteral("outro"));
    screen->get<QLabel>("LblSituacao")->setText(QString());
    setBackground(screen->get<QWidget>("PanelLote"), QPalette::Window, Qt::yellow);

    emit titles->sectionClicked(0);

    QCOMPARE(look(screen->window()), before);
}

void TstEntryScreenView::barcodeTakesWhatItsOperationReads_data()
{
    QTest::addColumn<QList<int>>("operations"); // chosen in turn after Insert
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString line = QStringLiteral("81620.000001 2345-9");
    QTest::newRow("collection slip: a typed line's separators") << QList<int>{0} << line << line;
    QTest::newRow("numbered guide: digits only")
        << QList<int>{1} << line << QStringLiteral("8162000000123459");
    QTest::newRow("collection slip again") << QList<int>{1, 0} << line << line;
    QTest::newRow("bank slip after a collection slip")
        << QList<int>{1, 0, 6} << line << QStringLiteral("8162000000123459");
}

// The bar-code field takes what the code of the operation chosen can hold, however often it changes.
void TstEntryScreenView::barcodeTakesWhatItsOperationReads()
{
    QFETCH(QList<int>, operations);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Screen screen(false);
    screen.reach(EntryPhase::Typing);
    QComboBox* operation = screen->combo("CbBoxOperacao");
    for (const int chosen : operations) {
        screen->click("CbBoxOperacao");
        while (operation->currentIndex() < chosen)
            QTest::keyClick(operation, Qt::Key_Down);
        while (operation->currentIndex() > chosen)
            QTest::keyClick(operation, Qt::Key_Up);
    }
    screen->click("EdtCodigoBarras");

    QTest::keyClicks(screen->focused(), typed);

    QCOMPARE(screen->field("EdtCodigoBarras")->text(), shown);
}

// The client variant's "Valor Pago" reached with the sum of cash and cheque: the sum is selected whole, and
// what is typed replaces it.
void TstEntryScreenView::paidSumTypedOver()
{
    Screen screen(true);
    screen.reach(EntryPhase::Paying);
    screen->type(QStringLiteral("150"));
    screen->type(QString());
    QCOMPARE(screen->focusedName(), QStringLiteral("CurrEdtVrPago"));
    QLineEdit* paid = screen->field("CurrEdtVrPago");
    QCOMPARE(paid->selectedText(), paid->text());
    QCOMPARE(paid->cursorPosition(), paid->text().size());

    QTest::keyClicks(paid, QStringLiteral("120"));

    QCOMPARE(paid->text(), QStringLiteral("120"));
}

QTEST_MAIN(TstEntryScreenView)
#include "tst_entryscreenview.moc"
