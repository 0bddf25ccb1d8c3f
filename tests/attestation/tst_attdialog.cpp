// The signatory and description dialog: which signatories get a box, the
// signing order kept by number through ticks, unticks and drags, the limit
// of three with its warning, the OK button, what comes back and what is
// written into the caller's record.
//
// With ATTESTATION_SHOTS set to a folder, the three tabs are saved there.
#include "common/RecordingPrompter.h"
#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using namespace attestation;

// Lets a test table hold Json columns for addColumn and QFETCH. It has to stand at global scope
// and ahead of its first use.
Q_DECLARE_METATYPE(attestation::Json)

namespace
{

// Builds the record a dialog is opened on: {2, "Awa DIOP"} becomes nom2, and num is 2 however many
// names are given. Names are Json rather than text so that a row can also pass null, a number or
// an array.
Json record(std::initializer_list<std::pair<int, Json>> names)
{
    Json r = Json::object();
    r["num"] = 2;
    for (const auto &n : names)
        r["nom" + std::to_string(n.first)] = n.second;
    return r;
}

// Texts in the order of d.checkboxes, so a comparison checks the order of the boxes as well as
// their labels.
QStringList boxTexts(const DialogChoixSignataires &d)
{
    QStringList out;
    for (QCheckBox *b : d.checkboxes)
        out << b->text();
    return out;
}

// A box missing from the map would show up as 0 here, which no expected list contains, so the
// comparison would fail.
QList<int> boxNumbers(const DialogChoixSignataires &d)
{
    QList<int> out;
    for (QCheckBox *b : d.checkboxes)
        out << d.checkbox_map.value(b);
    return out;
}

// (text, number) of each entry, top to bottom.
QStringList entries(const DialogChoixSignataires &d)
{
    // The number comes from the entry's user data, not from its text, so two signatories of the
    // same name stay distinguishable.
    QStringList out;
    for (int i = 0; i < d.order_list->count(); ++i)
        out << QStringLiteral("%1=%2")
                   .arg(d.order_list->item(i)->text())
                   .arg(d.order_list->item(i)->data(Qt::UserRole).toInt());
    return out;
}

// Looks a box up by signatory number, not by position: with names 2 and 5 only, number 5 is the
// box at index 1. The result is null if that number has no box, and callers use it unchecked, so
// they must ask for an offered one.
QCheckBox *boxOf(const DialogChoixSignataires &d, int k)
{
    for (QCheckBox *b : d.checkboxes)
        if (d.checkbox_map.value(b) == k)
            return b;
    return nullptr;
}

// What a drag within the list does: the entry moves, nothing else.
void moveEntry(QListWidget *list, int from, int to)
{
    // takeItem() hands ownership to the caller and insertItem() gives it back, so nothing is
    // deleted. The target index counts the list after the removal: moving 2 to 0 in [2, 5, 1]
    // gives [1, 2, 5].
    QListWidgetItem *item = list->takeItem(from);
    list->insertItem(to, item);
}

// Twice as many names as the limit allows, so the limit can be reached with boxes to spare. Tests
// copy it, because the dialog writes into the record it is given.
const Json kSix = record({{1, "Jean DUPONT"},
                          {2, "Awa DIOP"},
                          {3, "Moussa SALL"},
                          {4, "Ibrahima FALL"},
                          {5, "Fatou NDIAYE"},
                          {6, "Omar BA"}});

} // namespace

// Each slot builds its own record and dialogs, so no ticks or texts carry over from one test to
// another.
class TestAttestationDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a record with the labels and numbers its boxes must have; offeredBoxes() runs
    // once per row.
    void offeredBoxes_data()
    {
        QTest::addColumn<Json>("rec");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("numbers");
        // Skipping the blank nom2 must not renumber what follows: the second box still stands for
        // signatory 3.
        QTest::newRow("trimmed, blank and absent")
            << record({{1, "  Jean DUPONT \t"}, {2, "   "}, {3, "Awa DIOP"}})
            << QStringList{"Jean DUPONT", "Awa DIOP"} << QList<int>{1, 3};
        QTest::newRow("only 2 and 5") << record({{2, "Awa DIOP"}, {5, "Omar BA"}})
                                      << QStringList{"Awa DIOP", "Omar BA"} << QList<int>{2, 5};
        // Equal names are not merged; only the number tells the two boxes apart.
        QTest::newRow("same name twice") << record({{1, "Awa DIOP"}, {4, "Awa DIOP"}})
                                         << QStringList{"Awa DIOP", "Awa DIOP"} << QList<int>{1, 4};
        // Values of another type are skipped, not converted: the 7 must not turn into a box
        // labelled "7".
        QTest::newRow("names that are not text")
            << record({{1, nullptr}, {2, 7}, {3, Json::array({"x"})}, {6, "Omar BA"}})
            << QStringList{"Omar BA"} << QList<int>{6};
        // With no boxes the loops below do nothing, and what remains tested is that OK stays
        // disabled.
        QTest::newRow("nobody") << record({}) << QStringList{} << QList<int>{};
    }
    void offeredBoxes()
    {
        QFETCH(Json, rec);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, numbers);
        Json r = rec;
        DialogChoixSignataires d(r, "a", "b", "c", "d");
        QCOMPARE(boxTexts(d), texts);
        QCOMPARE(boxNumbers(d), numbers);
        // The record says num is 2, yet nothing may be ticked in advance; the figure is only
        // shown.
        for (QCheckBox *b : d.checkboxes)
            QVERIFY(!b->isChecked());
        QCOMPARE(d.order_list->count(), 0);
        QVERIFY(!d.ok_button->isEnabled());
        // Ticking every box in turn gives entries that carry the numbers.
        QStringList expected;
        // Stops at three ticks, since a fourth would bring up the limit warning.
        for (int i = 0; i < d.checkboxes.size() && i < 3; ++i) {
            d.checkboxes[i]->setChecked(true);
            expected << QStringLiteral("%1=%2").arg(texts[i]).arg(numbers[i]);
        }
        QCOMPARE(entries(d), expected);
        // OK is enabled exactly when something could be ticked, so the "nobody" row expects false.
        QCOMPARE(d.ok_button->isEnabled(), !numbers.isEmpty());
    }

    void windowAndTabs()
    {
        Json r = record({{1, "Jean DUPONT"}});
        // Without num the label has to fall back to 0 rather than fail.
        r.erase("num");
        DialogChoixSignataires d(r, "a", "b", "c", "d");
        QCOMPARE(d.windowTitle(), QStringLiteral("Choisir les signataires et descriptions du document"));
        QCOMPARE(d.minimumSize(), QSize(600, 300));
        QVERIFY(d.isModal());
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(d.tabs->count(), 3);
        QCOMPARE(d.tabs->tabText(0), QStringLiteral("SIGNATAIRES"));
        QCOMPARE(d.tabs->tabText(1), QStringLiteral("DESCRIPTIONS"));
        QCOMPARE(d.tabs->tabText(2), QStringLiteral("PARAMÈTRES"));
        // A single button, with no Cancel beside OK.
        QCOMPARE(d.buttons->buttons().size(), 1);
        // findChild() takes the first label it meets in the tab, so the counting label has to
        // remain the first one there.
        const QLabel *label = d.tabs->widget(0)->findChild<QLabel *>();
        QCOMPARE(label->text(), QStringLiteral("Sélectionnez ** au moins 1 ** et jusqu'à 3 signataire(s)\n\n"
                                               "Nombre prévu au départ : 0"));
        // Plain text keeps the asterisks and line breaks as written, with no guess at rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);

        Json withNum = record({{1, "Jean DUPONT"}});
        // num may also arrive as text and must read the same as the number 2.
        withNum["num"] = "2";
        DialogChoixSignataires d2(withNum, "a", "b", "c", "d");
        QVERIFY(d2.tabs->widget(0)->findChild<QLabel *>()->text().endsWith("Nombre prévu au départ : 2"));
    }

    void orderFollowsTicksAndDrags()
    {
        // Records the prompts raised during this test, so the limit warning can be checked by
        // kind, title and text.
        ScopedRecordingPrompter prompter;
        Json r = kSix;
        DialogChoixSignataires d(r, "a", "b", "c", "d");
        // Ticked as 2, 5, 1 on purpose: sorting by number or following the box order would give
        // another list.
        boxOf(d, 2)->setChecked(true);
        boxOf(d, 5)->setChecked(true);
        boxOf(d, 1)->setChecked(true);
        QCOMPARE(entries(d), (QStringList{"Awa DIOP=2", "Fatou NDIAYE=5", "Jean DUPONT=1"}));
        moveEntry(d.order_list, 2, 0); // 1 dragged to the top
        QCOMPARE(entries(d), (QStringList{"Jean DUPONT=1", "Awa DIOP=2", "Fatou NDIAYE=5"}));

        // Unticking 1, now at the top, removes its own entry only.
        boxOf(d, 1)->setChecked(false);
        QCOMPARE(entries(d), (QStringList{"Awa DIOP=2", "Fatou NDIAYE=5"}));
        // Ticked again, it goes to the end.
        boxOf(d, 1)->setChecked(true);
        QCOMPARE(entries(d), (QStringList{"Awa DIOP=2", "Fatou NDIAYE=5", "Jean DUPONT=1"}));

        // A fourth: unticked at once, the warning, the three kept in order.
        boxOf(d, 6)->setChecked(true);
        QVERIFY(!boxOf(d, 6)->isChecked());
        QCOMPARE(entries(d), (QStringList{"Awa DIOP=2", "Fatou NDIAYE=5", "Jean DUPONT=1"}));
        // Taking the tick back changes the box a second time, and that change must not raise
        // another warning.
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompter.calls[0].title, QStringLiteral("Limite atteinte"));
        QCOMPARE(prompter.calls[0].text, QStringLiteral("Vous ne pouvez sélectionner que 3 signataires."));
        QVERIFY(d.ok_button->isEnabled());
        // The reverted box is no longer counted: unticking the others works.
        boxOf(d, 5)->setChecked(false);
        // With 5 gone two are left, so 6 is now a valid third. Had the refused tick been counted,
        // this one would be refused too and the prompt count would rise to 2.
        boxOf(d, 6)->setChecked(true);
        QCOMPARE(entries(d), (QStringList{"Awa DIOP=2", "Jean DUPONT=1", "Omar BA=6"}));
        QCOMPARE(prompter.calls.size(), 1);

        // get_choices() follows the list from top to bottom and also writes into the caller's
        // record: signataire_choisi receives the same order, and num goes from 2 to 3.
        const std::vector<int> chosen = d.get_choices();
        QCOMPARE(chosen, (std::vector<int>{2, 1, 6}));
        QCOMPARE(r["signataire_choisi"], Json::array({2, 1, 6}));
        QCOMPARE(r["num"], Json(3));

        // Unticking every box disables OK again.
        for (int k : {2, 1, 6})
            boxOf(d, k)->setChecked(false);
        QVERIFY(!d.ok_button->isEnabled());
        QCOMPARE(d.order_list->count(), 0);
    }

    void oneSignatory()
    {
        Json r = kSix;
        DialogChoixSignataires d(r, "a", "b", "c", "d");
        boxOf(d, 4)->setChecked(true);
        QVERIFY(d.ok_button->isEnabled());
        // Clicks the real button instead of calling accept(), so the connection from OK to the
        // accepted result is tested too.
        d.buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The choice can still be read after the dialog has been accepted, and num drops from the
        // foreseen 2 to the 1 actually chosen.
        QCOMPARE(d.get_choices(), std::vector<int>{4});
        QCOMPARE(r["num"], Json(1));
        QCOMPARE(r["signataire_choisi"], Json::array({4}));
    }

    void textsAndParameters()
    {
        Json r = kSix;
        // d1 holds a line break, so the comparisons also show that text over several lines comes
        // back unchanged.
        const QString d0 = "Attestation de participation", d1 = "a participé à l'atelier\nsur la santé",
                      d2 = "organisé à Dakar", date = "Dakar, le 3 mars 2026";
        {
            // First an untouched dialog: the four texts come back under fixed keys in a fixed
            // order, and the clean option is on by default. The block ends this dialog before the
            // second one opens on the same record.
            DialogChoixSignataires d(r, d0, d1, d2, date);
            const auto texts = d.get_descriptions();
            QCOMPARE(texts.size(), 4);
            QCOMPARE(texts[0], qMakePair(QStringLiteral("description0"), d0));
            QCOMPARE(texts[1], qMakePair(QStringLiteral("description1"), d1));
            QCOMPARE(texts[2], qMakePair(QStringLiteral("description2"), d2));
            QCOMPARE(texts[3], qMakePair(QStringLiteral("description_date"), date));
            QCOMPARE(d.get_parameters(), (QMap<QString, bool>{{"nettoyer_attestations_unitaires", true}}));
        }
        DialogChoixSignataires d(r, d0, d1, d2, date);
        // Three of the four texts are edited and description1 is left alone, so an edit landing in
        // the wrong field would show.
        d.txt_description0->setPlainText("Certificat\nde stage");
        d.txt_description2->setPlainText("  à Thiès \n\n");
        d.txt_description_date->setText("Thiès, le 4 avril 2026");
        d.chk_nettoyer_attestations_unitaires->setChecked(false);
        const Descriptions got = d.descriptions();
        QCOMPARE(got.description0, QStringLiteral("Certificat\nde stage"));
        QCOMPARE(got.description1, d1);
        // Surrounding spaces and trailing line breaks are kept, unlike in signatory names, which
        // are trimmed for their boxes.
        QCOMPARE(got.description2, QStringLiteral("  à Thiès \n\n"));
        QCOMPARE(got.description_date, QStringLiteral("Thiès, le 4 avril 2026"));
        QCOMPARE(d.get_parameters(), (QMap<QString, bool>{{"nettoyer_attestations_unitaires", false}}));
    }

    void shots()
    {
        // Skipped unless a folder is named, so an ordinary run writes no images.
        const QString folder = qEnvironmentVariable("ATTESTATION_SHOTS");
        if (folder.isEmpty())
            QSKIP("ATTESTATION_SHOTS not set");
        Json r = kSix;
        DialogChoixSignataires d(r, "Attestation de participation", "a participé à l'atelier régional",
                                 "organisé à Dakar", "Dakar, le 3 mars 2026");
        boxOf(d, 3)->setChecked(true);
        boxOf(d, 1)->setChecked(true);
        d.resize(640, 520);
        // show() returns at once, where exec() would block, so the loop can switch tabs and grab
        // each one.
        d.show();
        for (int t = 0; t < 3; ++t) {
            d.tabs->setCurrentIndex(t);
            // Tabs count from 0 and files from 1: dialog-tab1.png to dialog-tab3.png. save() does
            // not create the folder, so a missing one fails the test.
            QVERIFY(d.grab().save(QDir(folder).filePath(QStringLiteral("dialog-tab%1.png").arg(t + 1))));
        }
    }
};

// Widgets need a QApplication, which this macro creates before running the slots. The moc include
// after it is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestAttestationDialog)
#include "tst_attdialog.moc"
