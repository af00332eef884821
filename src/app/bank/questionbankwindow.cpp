/*
 * Builds the question bank window and the three dialogs it opens: a record editor, a level chooser
 * and an import preview. The table shows a BankTableModel, narrowed by the search text and the
 * level box. Edits, deletes, moves and imports are made on the files through the model first. The
 * BankChange the model returns is then pushed onto a QUndoStack as a ChangeCommand, which skips
 * its first redo. The editor, move and import dialogs are opened window-modal with open() and held
 * in QPointers that become null when the dialog deletes itself on close. The Ok or accepted signal
 * of each dialog leads to a finishing slot, and that slot decides whether the dialog closes.
 */
#include "app/bank/questionbankwindow.h"

#include "app/bank/bankcommands.h"
#include "app/bank/importfit.h"
#include "app/windowplace.h"
#include "core/bank/bankcheck.h"
#include "core/bank/bankimport.h"
#include "core/bank/formats/bankexport.h"
#include "core/game/desktop.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTableView>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <random>

namespace quizora {

namespace {

    // The accessible name can carry the keys that work on the table, which the caption has no room
    // for.
    QPushButton *makeButton(
        QWidget *parent, const QString &name, const QString &caption, const QString &accessibleName)
    {
        auto *button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->setAccessibleName(accessibleName);
        return button;
    }

    // Each item's data is its level, so currentData().toInt() gives the level. With `withAll`,
    // "All" comes first with data 0, and index n then holds level n; without it, index n holds
    // level n + 1.
    QComboBox *makeLevelCombo(QWidget *parent, bool withAll)
    {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("levelCombo"));
        combo->setAccessibleName(QStringLiteral("Level"));
        if (withAll) combo->addItem(QStringLiteral("All"), 0);
        for (int n = 1; n <= CategoryCount; ++n)
            combo->addItem(QString::number(n), n);
        return combo;
    }

    // A label that names `buddy` to the screen reader and moves the focus to it.
    QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
    {
        auto *label = new QLabel(text, parent);
        label->setBuddy(buddy);
        return label;
    }

    // A change that the window has made already: pushing it does not make it again.
    class ChangeCommand : public QUndoCommand
    {
    public:
        // The change's description becomes the command's text on the undo stack.
        ChangeCommand(BankTableModel &model, Desktop &desktop, BankChange change)
            : QUndoCommand(change.description)
            , m_model(model)
            , m_desktop(desktop)
            , m_change(std::move(change))
        {
        }
        // Takes the change back through run(), so a failing file step marks the command obsolete
        // instead of throwing into QUndoStack.
        void undo() override
        {
            run([this] { m_model.takeBack(m_change); });
        }
        void redo() override
        {
            // QUndoStack::push calls redo() at once. The window has already made the change, so
            // this first call only clears the flag; later redos reapply the change.
            if (m_made) {
                m_made = false;
                return;
            }
            run([this] { m_model.reapply(m_change); });
        }

    private:
        // Runs one undo or redo step. A BankError marks the command obsolete, so QUndoStack drops
        // it, and the error text is shown to the user.
        template<class Step> void run(Step &&step)
        {
            try {
                step();
            } catch (const BankError &error) {
                // The files stay as they are; the step cannot be taken again.
                setObsolete(true);
                m_desktop.message(QString::fromUtf8(error.what()));
            }
        }

        BankTableModel &m_model;
        Desktop &m_desktop;
        BankChange m_change;
        // True until the redo that push() makes has been skipped.
        bool m_made = true;
    };

    // %1 is the backup folder's path in native separators.
    const QString CopiesSaid
        = QStringLiteral("Before this window first changes a file, a copy of it is kept in %1");

} // namespace

// Row 0 edits the question and rows 1 to 4 edit answers A to D, the same order QuestionTexts uses.
QuestionForm::QuestionForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("questionForm"));
    setWindowTitle(QStringLiteral("Edit Question"));
    auto *layout = new QFormLayout(this);
    const QStringList names = { QStringLiteral("Question"), QStringLiteral("Answer A"),
        QStringLiteral("Answer B"), QStringLiteral("Answer C"), QStringLiteral("Answer D") };
    const QStringList captions = { QStringLiteral("&Question:"), QStringLiteral("Answer &A:"),
        QStringLiteral("Answer &B:"), QStringLiteral("Answer &C:"), QStringLiteral("Answer &D:") };
    for (int i = 0; i < 5; ++i) {
        auto *field = new QLineEdit(this);
        field->setAccessibleName(names[i]);
        field->setMinimumWidth(420);
        m_fields[size_t(i)] = field;
        layout->addRow(buddyLabel(captions[i], field, this), field);
    }
    m_rightAnswer = new QComboBox(this);
    m_rightAnswer->setAccessibleName(QStringLiteral("Right Answer"));
    m_rightAnswer->addItems(
        { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") });
    layout->addRow(
        buddyLabel(QStringLiteral("&Right Answer:"), m_rightAnswer, this), m_rightAnswer);
    // Only Cancel is wired here. Ok is connected by the window to saveEdit, which closes the form
    // only when the record was stored.
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The key is clamped to 1..4 before choosing the box item. For example, a key of 0 selects A, and
// a key of 7 is bounded to 4 and selects D.
void QuestionForm::setRecord(const QuestionTexts &texts, int key)
{
    for (int i = 0; i < 5; ++i)
        m_fields[size_t(i)]->setText(texts[size_t(i)]);
    m_rightAnswer->setCurrentIndex(qBound(1, key, 4) - 1);
}

QuestionTexts QuestionForm::texts() const
{
    QuestionTexts texts;
    for (int i = 0; i < 5; ++i)
        texts[size_t(i)] = m_fields[size_t(i)]->text();
    return texts;
}

int QuestionForm::key() const
{
    // Item index 0 to 3 gives keys 1 to 4.
    return m_rightAnswer->currentIndex() + 1;
}

// Unlike the other two forms, Ok accepts at once; callers read level() after the dialog is
// accepted.
LevelForm::LevelForm(
    QWidget *parent, const QString &title, const QString &prompt, const QString &firstChoice)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("levelForm"));
    setWindowTitle(title);
    auto *layout = new QFormLayout(this);
    layout->addRow(new QLabel(prompt, this));
    m_level = makeLevelCombo(this, false);
    // The first choice is put at index 0 with data 0. Index n then holds level n, so a caller can
    // select a level by its number.
    if (!firstChoice.isEmpty()) m_level->insertItem(0, firstChoice, 0);
    layout->addRow(buddyLabel(QStringLiteral("&Level:"), m_level, this), m_level);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int LevelForm::level() const
{
    return m_level->currentData().toInt();
}

// Ok, renamed Import, is wired to accept by the window and not here. The form stays open while the
// import fails.
ImportForm::ImportForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("importForm"));
    setWindowTitle(QStringLiteral("Import Questions"));
    auto *layout = new QVBoxLayout(this);
    auto *levelRow = new QHBoxLayout;
    m_level = makeLevelCombo(this, false);
    levelRow->addWidget(buddyLabel(QStringLiteral("Import into &level:"), m_level, this));
    levelRow->addWidget(m_level);
    levelRow->addStretch();
    layout->addLayout(levelRow);
    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    m_preview->setAccessibleName(QStringLiteral("Preview"));
    // Without wrapping, each preview line stays one line, and long ones scroll sideways.
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Wide enough for most skip lines, which name the file and say why in full.
    m_preview->setMinimumSize(900, 320);
    layout->addWidget(buddyLabel(QStringLiteral("&Preview:"), m_preview, this));
    layout->addWidget(m_preview);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int ImportForm::level() const
{
    return m_level->currentData().toInt();
}

// The window has no parent, so it is top-level. The owner is held as a QPointer and used only to
// centre the window on it.
QuestionBankWindow::QuestionBankWindow(Desktop &desktop, const QuestionFiles &files, QWidget *owner)
    : QWidget(nullptr)
    , m_desktop(desktop)
    , m_files(files)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("questionBankWindow"));
    setWindowTitle(QStringLiteral("Question Bank"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The model is given the folder where copies of files are kept before its first change, as
    // named on the backup line.
    m_model = new BankTableModel(files, BankTableModel::backupFolderFor(files), this);
    m_undoStack = new QUndoStack(this);

    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(QStringLiteral("Words of a question or an answer"));
    filters->addWidget(buddyLabel(QStringLiteral("&Search:"), m_search, this));
    filters->addWidget(m_search, 1);
    m_level = makeLevelCombo(this, true);
    filters->addWidget(buddyLabel(QStringLiteral("&Level:"), m_level, this));
    filters->addWidget(m_level);
    layout->addLayout(filters);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("questionTable"));
    m_table->setAccessibleName(QStringLiteral("Questions"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    // Rows of one height, so that the view never measures half a million of them.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Section -1 marks no column as sorted, so the rows start in the model's own order until a
    // header is clicked.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // These widths go to columns 0 to 7 by position; the last column also stretches to the
    // window's edge.
    const int widths[] = { 50, 60, 360, 140, 140, 140, 140, 100 };
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_table->setColumnWidth(column, widths[column]);
    layout->addWidget(m_table, 1);

    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("countLine"));
    layout->addWidget(m_counts);
    m_backupLine
        = new QLabel(CopiesSaid.arg(QDir::toNativeSeparators(m_model->backupFolder())), this);
    m_backupLine->setObjectName(QStringLiteral("backupLine"));
    m_backupLine->setWordWrap(true);
    m_backupLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_backupLine);

    auto *buttons = new QHBoxLayout;
    m_editButton = makeButton(this, QStringLiteral("editButton"), QStringLiteral("&Edit"),
        QStringLiteral("Edit (Enter or F2)"));
    m_deleteButton = makeButton(this, QStringLiteral("deleteButton"), QStringLiteral("&Delete"),
        QStringLiteral("Delete (Delete key)"));
    m_moveButton = makeButton(this, QStringLiteral("moveButton"), QStringLiteral("&Move To Level"),
        QStringLiteral("Move To Level"));
    m_importButton = makeButton(this, QStringLiteral("importButton"), QStringLiteral("&Import..."),
        QStringLiteral("Import"));
    m_exportButton = makeButton(this, QStringLiteral("exportButton"), QStringLiteral("E&xport..."),
        QStringLiteral("Export"));
    m_undoButton = makeButton(this, QStringLiteral("undoButton"), QStringLiteral("&Undo"),
        QStringLiteral("Undo (Ctrl+Z)"));
    m_redoButton = makeButton(this, QStringLiteral("redoButton"), QStringLiteral("&Redo"),
        QStringLiteral("Redo (Ctrl+Shift+Z)"));
    // Without auto-default, no button turns Enter into a click. Enter in the table reaches the
    // event filter, which edits.
    for (QPushButton *button : { m_editButton, m_deleteButton, m_moveButton, m_importButton,
             m_exportButton, m_undoButton, m_redoButton }) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // Every keystroke and every level change sets the model's filter again. A level of 0 from
    // "All" means every level.
    connect(m_search, &QLineEdit::textChanged, this, &QuestionBankWindow::applyFilter);
    connect(m_level, &QComboBox::currentIndexChanged, this, &QuestionBankWindow::applyFilter);
    // The count line is refreshed only when the model resets, besides the call in load().
    connect(m_model, &QAbstractItemModel::modelReset, this, &QuestionBankWindow::showCounts);
    connect(m_editButton, &QPushButton::clicked, this, &QuestionBankWindow::edit);
    connect(m_deleteButton, &QPushButton::clicked, this, &QuestionBankWindow::remove);
    connect(m_moveButton, &QPushButton::clicked, this, &QuestionBankWindow::move);
    connect(m_importButton, &QPushButton::clicked, this, &QuestionBankWindow::chooseImport);
    connect(m_exportButton, &QPushButton::clicked, this, &QuestionBankWindow::exportRecords);
    connect(m_undoButton, &QPushButton::clicked, m_undoStack, &QUndoStack::undo);
    connect(m_redoButton, &QPushButton::clicked, m_undoStack, &QUndoStack::redo);
    // These signals only fire on a change, so both buttons start disabled below to match an empty
    // stack.
    connect(m_undoStack, &QUndoStack::canUndoChanged, m_undoButton, &QWidget::setEnabled);
    connect(m_undoStack, &QUndoStack::canRedoChanged, m_redoButton, &QWidget::setEnabled);
    m_undoButton->setEnabled(false);
    m_redoButton->setEnabled(false);
    m_table->installEventFilter(this);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &QuestionBankWindow::edit);

    // Each shortcut lives on the window and works while any of its widgets has the focus.
    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *made = new QShortcut(keys, this);
        made->setContext(Qt::WindowShortcut);
        connect(made, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Find, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    // Ctrl+Z and Ctrl+Shift+Z act on the stack directly, the same as the Undo and Redo buttons.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_undoStack->undo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { m_undoStack->redo(); });

    resize(1100, 640);
    // The window is sized first, so centring uses its final size.
    centreOn(this, m_owner);
}

QuestionBankWindow::~QuestionBankWindow() = default;

bool QuestionBankWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The table's own keys: Enter and F2 edit the record, Delete deletes the chosen ones.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A key held with Shift, Ctrl, Alt or Meta goes on to the table unchanged. Only the keypad
        // flag is allowed, so the keypad Enter key still edits.
        if (key->modifiers() & ~Qt::KeypadModifier) return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            edit();
            return true;
        case Qt::Key_Delete:
            remove();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuestionBankWindow::load()
{
    // A file that cannot be read does not stop the load. Each problem comes back as one line, and
    // the lines are shown together, parted by '\r' as in this window's other messages.
    const QStringList problems = m_model->load();
    showCounts();
    if (!problems.isEmpty()) m_desktop.message(problems.join(QLatin1Char('\r')));
}

void QuestionBankWindow::applyFilter()
{
    m_model->setFilter(m_search->text(), m_level->currentData().toInt());
}

void QuestionBankWindow::showCounts()
{
    m_counts->setText(m_model->countsText());
}

// Whole selected rows come first. When none is selected, the current cell's row alone is used, so
// the keys still act on a focused but unselected row.
QList<RecordRef> QuestionBankWindow::selectedRecords() const
{
    QList<RecordRef> records;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows)
        records.append(m_model->recordAt(row.row()));
    if (records.isEmpty() && m_table->currentIndex().isValid())
        records.append(m_model->recordAt(m_table->currentIndex().row()));
    return records;
}

void QuestionBankWindow::selectRecord(const RecordRef &record)
{
    // A record hidden by the filter has no row (-1), and then nothing is selected.
    const int row = m_model->rowOf(record);
    if (row < 0) return;
    m_table->selectRow(row);
    m_table->scrollTo(m_model->index(row, 0));
}

void QuestionBankWindow::push(const BankChange &change)
{
    // The change has already been made on the files. ChangeCommand's skipped first redo keeps
    // push() from making it a second time.
    m_undoStack->push(new ChangeCommand(*m_model, m_desktop, change));
}

// Made on first use and then kept, because building it lays out its own question view and answer
// field.
ImportTextFit &QuestionBankWindow::fit()
{
    if (!m_fit) m_fit = std::make_unique<ImportTextFit>();
    return *m_fit;
}

void QuestionBankWindow::edit()
{
    const QList<RecordRef> records = selectedRecords();
    // Editing needs exactly one record; none or several only give a message.
    if (records.size() != 1) {
        m_desktop.message(QStringLiteral("Choose one question to edit."));
        return;
    }
    const RecordRef record = records.constFirst();
    // A damaged record has no texts to edit, so the message names its file and the damage instead.
    if (m_model->isDamaged(record)) {
        m_desktop.message(
            QStringLiteral("Record %1 of %2 is damaged: %3\rIt can be deleted, but "
                           "not edited.")
                .arg(record.number)
                .arg(categoryFileName(m_files, record.category), m_model->damage(record)));
        return;
    }
    // An edit form still open is discarded for the new one; if it has closed, the QPointer is null
    // and the delete does nothing.
    delete m_editForm;
    m_editForm = new QuestionForm(this);
    m_editForm->setAttribute(Qt::WA_DeleteOnClose);
    m_editForm->setWindowTitle(
        QStringLiteral("Edit Question %1 of Level %2").arg(record.number).arg(record.category));
    m_editForm->setRecord(m_model->texts(record), m_model->key(record));
    // Kept for saveEdit, which stores to this record after the form returns.
    m_edited = record;
    connect(
        m_editForm->buttons(), &QDialogButtonBox::accepted, this, &QuestionBankWindow::saveEdit);
    m_editForm->open();
}

void QuestionBankWindow::saveEdit()
{
    if (!m_editForm) return;
    QuestionTexts texts = m_editForm->texts();
    const int key = m_editForm->key();
    // prepareQuestion may change the texts it is given. Only when it finds nothing wrong is the
    // layout fit checked, so the first reason found is the one reported.
    QString refusal = prepareQuestion(m_edited.category, key, texts);
    if (refusal.isEmpty()) refusal = fit().misfit(texts);
    // The prepared texts are shown in the form even when the record is refused, so the user sees
    // what would be stored.
    m_editForm->setRecord(texts, key);
    if (!refusal.isEmpty()) {
        m_desktop.message(QStringLiteral("The question cannot be saved: %1.").arg(refusal));
        return;
    }
    // The edited record itself is left out of the search, so saving an unchanged question does not
    // ask.
    if (const auto same = m_model->findQuestion(texts[0], m_edited)) {
        if (!m_desktop.askYesNo(
                QStringLiteral("The same question is already in the bank: record %1 of %2.\rSave "
                               "it anyway?")
                    .arg(same->number)
                    .arg(categoryFileName(m_files, same->category))))
            return;
    }
    try {
        // replaceRecord writes the file and may throw; then the form stays open with its texts,
        // and nothing is pushed.
        push(m_model->replaceRecord(m_edited, storedRecord(texts, key)));
    } catch (const BankError &error) {
        m_desktop.message(QString::fromUtf8(error.what()));
        return;
    }
    // The form closes only after the change is stored and on the undo stack.
    m_editForm->accept();
    selectRecord(m_edited);
}

void QuestionBankWindow::remove()
{
    const QList<RecordRef> records = selectedRecords();
    if (records.isEmpty()) return;
    // One record is named by number and level; several are only counted.
    const QString what = records.size() == 1
        ? QStringLiteral("question %1 of level %2").arg(records[0].number).arg(records[0].category)
        : QStringLiteral("these %1 questions").arg(records.size());
    if (!m_desktop.askYesNo(QStringLiteral("Delete %1?").arg(what))) return;
    try {
        push(m_model->deleteRecords(records));
    } catch (const BankError &error) {
        m_desktop.message(QString::fromUtf8(error.what()));
    }
}

void QuestionBankWindow::move()
{
    // The records are taken when the form opens, so changing the selection while it is open does
    // not change what moves.
    m_moving = selectedRecords();
    if (m_moving.isEmpty()) return;
    delete m_moveForm;
    m_moveForm = new LevelForm(this, QStringLiteral("Move To Level"),
        m_moving.size() == 1
            ? QStringLiteral("Move the question to level:")
            : QStringLiteral("Move the %1 questions to level:").arg(m_moving.size()));
    m_moveForm->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_moveForm, &QDialog::accepted, this, &QuestionBankWindow::finishMove);
    m_moveForm->open();
}

void QuestionBankWindow::finishMove()
{
    // The form has no "first choice", so its levels run 1 to 15. A target of 0 only comes from a
    // form that is already gone.
    const int target = m_moveForm ? m_moveForm->level() : 0;
    if (target < 1) return;
    try {
        push(m_model->moveRecords(m_moving, target));
    } catch (const BankError &error) {
        m_desktop.message(QString::fromUtf8(error.what()));
    }
}

// Several files may be chosen at once, and each type the import reads has its own filter.
void QuestionBankWindow::chooseImport()
{
    const QStringList paths
        = QFileDialog::getOpenFileNames(this, QStringLiteral("Import Questions"), QDir::homePath(),
            QStringLiteral("Question files (*.txt *.gift *.json *.csv *.xml);;All files (*)"));
    if (!paths.isEmpty()) importFiles(paths);
}

void QuestionBankWindow::importFiles(const QStringList &paths)
{
    // A new seed is drawn each time files are chosen. The preview and the final import both use
    // it, so what the preview shows is what gets written.
    m_importPaths = paths;
    // The preview and the import put answers given apart in the same order.
    m_importSeed = std::random_device()();
    delete m_importForm;
    m_importForm = new ImportForm(this);
    m_importForm->setAttribute(Qt::WA_DeleteOnClose);
    const int level = m_level->currentData().toInt();
    // The window's level filter picks the starting level. "All" (0) is raised to 1, so a filter of
    // 7 selects index 6, which is level 7, and "All" selects level 1.
    m_importForm->levelCombo()->setCurrentIndex(qMax(level, 1) - 1);
    connect(m_importForm->levelCombo(), &QComboBox::currentIndexChanged, this,
        &QuestionBankWindow::previewImport);
    connect(m_importForm->buttons(), &QDialogButtonBox::accepted, this,
        &QuestionBankWindow::finishImport);
    previewImport();
    m_importForm->open();
}

// Runs again on every change of the import level, because what would be skipped depends on the
// level.
void QuestionBankWindow::previewImport()
{
    if (!m_importForm) return;
    QString error;
    const QStringList preview = importPreview(
        m_files, m_importForm->level(), m_importPaths,
        [this](const QuestionTexts &texts) { return fit().misfit(texts); }, m_importSeed, &error);
    m_importForm->preview()->setPlainText(error.isEmpty() ? preview.join(u'\n') : error);
    // When the files cannot be read as a whole, the preview shows only the error, and Import stays
    // disabled until another level gives no error.
    m_importForm->buttons()->button(QDialogButtonBox::Ok)->setEnabled(error.isEmpty());
}

void QuestionBankWindow::finishImport()
{
    if (!m_importForm) return;
    const int level = m_importForm->level();
    try {
        // Returns the lines appended to the level's file. If it throws, accept below is never
        // reached, so the form stays open.
        const QByteArray lines = importQuestions(
            m_files, level, m_importPaths,
            [this](const QuestionTexts &texts) { return fit().misfit(texts); }, m_importSeed);
        m_importForm->accept();
        // Nothing appended means nothing to undo, so nothing is pushed.
        if (lines.isEmpty()) return;
        // The undo entry can only be made when the file's end is still what the import appended.
        // Otherwise the import stands, and the user is told why it cannot be undone.
        if (const auto change = m_model->takeAppended(level, lines,
                QStringLiteral("Import into %1").arg(categoryFileName(m_files, level))))
            push(*change);
        else
            m_desktop.message(QStringLiteral("The questions were imported, but another program "
                                             "added to %1 at the same time, so the import cannot "
                                             "be undone here.")
                                  .arg(categoryFileName(m_files, level)));
    } catch (const BankError &error) {
        m_desktop.message(
            QString::fromUtf8(error.what()) + QStringLiteral(" Nothing was imported."));
    }
}

void QuestionBankWindow::exportRecords()
{
    const int shownLevel = m_level->currentData().toInt();
    // The first choice, level 0, stands for the rows the table shows now under the search and
    // level filter.
    LevelForm form(this, QStringLiteral("Export"), QStringLiteral("Export the questions of:"),
        QStringLiteral("the %1 shown").arg(m_model->rowCount()));
    // With the first choice at index 0, index n is level n. A window filtered to level 3 starts
    // the form on level 3, and "All" (0) starts it on the shown rows.
    form.levelCombo()->setCurrentIndex(shownLevel);
    if (form.exec() != QDialog::Accepted) return;
    const int level = form.level();
    QString chosenFilter;
    // A single level's file name is padded to two digits, so level 7 gives Questions07.csv.
    const QString name = level == 0
        ? QStringLiteral("Questions.csv")
        : QStringLiteral("Questions%1.csv").arg(level, 2, 10, QLatin1Char('0'));
    const QString path
        = QFileDialog::getSaveFileName(this, QStringLiteral("Export"), QDir::home().filePath(name),
            QStringLiteral("CSV (*.csv);;Aiken (*.txt);;GIFT (*.gift)"), &chosenFilter);
    if (path.isEmpty()) return;
    // The format comes from the file type chosen in the dialog, and CSV is used when neither Aiken
    // nor GIFT was picked.
    const ExportFormat format = chosenFilter.startsWith(QLatin1String("Aiken"))
        ? ExportFormat::Aiken
        : chosenFilter.startsWith(QLatin1String("GIFT")) ? ExportFormat::Gift
                                                         : ExportFormat::Csv;

    // The shown rows, file by file in file order, through the same export as one level.
    std::array<std::vector<bool>, CategoryCount> shown;
    // For each level, a flag per record number is set for every shown row. A vector grows to the
    // highest number seen plus one, so record 40 makes it 41 long.
    if (level == 0) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const RecordRef record = m_model->recordAt(row);
            std::vector<bool> &numbers = shown[size_t(record.category - 1)];
            if (numbers.size() <= size_t(record.number)) numbers.resize(size_t(record.number) + 1);
            numbers[size_t(record.number)] = true;
        }
    }
    QByteArray text;
    qint64 exported = 0;
    qint64 leftOut = 0;
    // Exporting the shown rows walks levels 1 to CategoryCount and skips those with no shown row;
    // exporting one level walks only that level.
    for (int n = level == 0 ? 1 : level; n <= (level == 0 ? CategoryCount : level); ++n) {
        const std::vector<bool> &numbers = shown[size_t(n - 1)];
        if (level == 0 && numbers.empty()) continue;
        const CategoryExport result = level == 0
            ? exportCategory(m_files, n, format,
                [&numbers](qint64 record) {
                    // A record number beyond the vector's end was never shown, so it is left out.
                    return size_t(record) < numbers.size() && numbers[size_t(record)];
                })
            : exportCategory(m_files, n, format);
        if (!result.error.isEmpty()) {
            // The first level that fails stops the export, and no file is written.
            m_desktop.message(result.error);
            return;
        }
        QByteArray part = result.text;
        // One CSV file has one header row.
        if (format == ExportFormat::Csv && !text.isEmpty()) part = part.mid(part.indexOf('\n') + 1);
        text += part;
        exported += result.exported;
        leftOut += result.notExported.size();
    }
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_desktop.message(QStringLiteral("Cannot write %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // The count covers all exported levels; damaged records, which each export leaves out, are
    // only counted.
    m_desktop.message(
        QStringLiteral("Exported %1 questions to %2.%3")
            .arg(exported)
            .arg(QDir::toNativeSeparators(path),
                leftOut == 0 ? QString()
                             : QStringLiteral("\r%1 damaged records were left out.").arg(leftOut)));
}

} // namespace quizora
