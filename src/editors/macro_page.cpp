/*
 * Shows and edits the macros in a dialog: their list, the current macro's steps with key,
 * direction and delay, its play count, and the recording of new steps. Open loads the stored
 * macros into a working list, the controls change that list, and WorkingList hands out a copy, so
 * nothing here writes macros to the store. Changes go to the list first, then ShowList and
 * ShowSteps draw the controls from it and Changed emits the signal. While they draw, `showing_`
 * keeps the controls' own signals from being taken for the user's actions. A typed name waits in
 * `typedName_` until CommitTypedName applies it, which has to happen before another macro becomes
 * current. Close empties the working list, so the copy must be fetched before it.
 */
#include "editors/macro_page.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <utility>

#include "model/key_conversions.h"
#include "model/macro_store.h"
#include "model/macro_text.h"
#include "ui/skin/skin_placement.h"
#include "ui/text/text_format.h"
#include "widgets/key_capture.h"

namespace tarnix {

namespace {

// Held as UTF-8 and read back with fromUtf8, both in the direction column and in the direction
// editor's list.
constexpr const char* kPress = "\u2193";    // ↓
constexpr const char* kRelease = "\u2191";  // ↑
// The buttons that act on the current macro's steps; StepButtonsFollow enables and disables them
// together. Add and Delete are not among them.
constexpr int kStepButtons[] = {MacroPage::kRecord, MacroPage::kDeleteStep, MacroPage::kClearSteps,
                                MacroPage::kTop,    MacroPage::kUp,         MacroPage::kDown,
                                MacroPage::kBottom};

// A steady clock: setting the system time during a recording cannot bend the measured delays.
std::chrono::milliseconds Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// The length is passed along, so the view need not end in a null character.
QString FromUtf16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string ToUtf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// Rows of one height that fill the list's view exactly, the list a few pixels shorter where
// needed: the bottom row is never cut in half.
void FitWholeRows(QTableWidget& table) {
    // The font and the style must be settled before the frame, heading and text heights below are
    // measured.
    table.ensurePolished();
    QHeaderView& rows = *table.verticalHeader();
    const int frame = 2 * table.frameWidth();
    const int headings = table.horizontalHeader()->sizeHint().height();
    const int view = table.height() - frame - headings;
    const int natural = table.fontMetrics().height() + 8;
    // Not even one row fits: the table keeps its size, and the division by `count` below cannot
    // meet a zero.
    if (view < natural) return;
    const int count = view / natural;
    // For example, a view of 205 pixels with a natural row of 22 holds 9 rows; 205 / 9 gives a
    // height of 22, the rows take 198, and the list becomes 7 pixels shorter.
    const int height = view / count;
    // The header's usual minimum could be larger than the computed height and would then override
    // it.
    rows.setMinimumSectionSize(1);
    rows.setSectionResizeMode(QHeaderView::Fixed);
    rows.setDefaultSectionSize(height);
    table.resize(table.width(), frame + headings + count * height);
}

// The direction and delay columns as wide as their headings and widest values need; the key
// column, whose names are the longest texts, takes the rest of the width. Three equal columns
// would cut both the longer key names and the delay's heading.
void FitColumns(QTableWidget& table) {
    const QFontMetrics metrics(table.font());  // the headings' font too
    constexpr int kMargins = 12;  // a heading's padding, divider and margins; a cell's margins
    const auto widest = [&](int column, std::initializer_list<const char*> values) {
        const QTableWidgetItem* heading = table.horizontalHeaderItem(column);
        int width = heading != nullptr ? metrics.horizontalAdvance(heading->text()) : 0;
        for (const char* value : values)
            width = std::max(width, metrics.horizontalAdvance(QString::fromUtf8(value)));
        return width + kMargins;
    };
    table.setColumnWidth(1, widest(1, {kPress, kRelease}));
    // A five-digit sample is measured instead of the delays in the rows, so the column keeps its
    // width as steps come and go.
    table.setColumnWidth(2, widest(2, {"40000"}));
}

}  // namespace

// The dialog is the Qt parent of the controls and deletes them. The skin buttons are not made here
// but looked up by id through `button`, and the code that uses them allows for a null answer.
MacroPage::MacroPage(QWidget& dialog, MacroPageServices services,
                     std::function<CPngButton*(int)> button)
    : QObject(&dialog),
      services_(std::move(services)),
      button_(std::move(button)),
      listBox_(new QComboBox(&dialog)),
      listLabel_(new QLabel(&dialog)),
      steps_(new QTableWidget(0, 3, &dialog)),
      delayMode_(new QCheckBox(&dialog)),
      delayLabel_(new QLabel(&dialog)),
      cycles_(new QLineEdit(&dialog)),
      cyclesLabel_(new QLabel(&dialog)) {
    listBox_->setEditable(true);
    // Otherwise Enter in the box would add the typed text as a new entry; here typing renames the
    // current macro.
    listBox_->setInsertPolicy(QComboBox::NoInsert);
    QFont eight(QStringLiteral("Arial Unicode MS"));
    eight.setPointSize(8);
    steps_->setFont(eight);
    steps_->verticalHeader()->hide();
    // Left-aligned headings in the rows' font; a selected row does not embolden them. The key
    // column takes what the other two leave (see FitColumns).
    QHeaderView& headings = *steps_->horizontalHeader();
    headings.setFont(eight);
    headings.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headings.setHighlightSections(false);
    headings.setSectionResizeMode(0, QHeaderView::Stretch);
    // FitWholeRows takes only the frame and the headings off the height, so a horizontal scroll
    // bar would cover part of the bottom row.
    steps_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A name too long for its column keeps both ends: "Left Shift" and "Right Shift" differ at
    // the end in some languages, at the start in others.
    steps_->setWordWrap(false);
    steps_->setTextElideMode(Qt::ElideMiddle);
    steps_->setSelectionBehavior(QAbstractItemView::SelectRows);
    steps_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table's own text editor must stay shut: EditCell puts a suitable control into the
    // clicked cell instead.
    steps_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    steps_->setContextMenuPolicy(Qt::CustomContextMenu);
    // An empty box and numbers up to 999 get past this check; CycleCountFromText turns them into a
    // count that fits eight bits.
    cycles_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), cycles_));

    // `activated` comes from the user's choice alone, so ShowList can set the index without
    // selecting a macro again.
    connect(listBox_, &QComboBox::activated, this, [this](int index) { SelectIndex(index); });
    // Only what the user types renames (choosing another macro changes the text too), and only
    // once the name is committed: the rename rule replaces a name that begins another macro's,
    // which every first letter of a name would.
    connect(listBox_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!showing_) typedName_ = text;
    });
    connect(listBox_->lineEdit(), &QLineEdit::editingFinished, this, &MacroPage::CommitTypedName);
    connect(steps_, &QTableWidget::cellClicked, this, &MacroPage::EditCell);
    // Without the `showing_` check, the current cell moving while ShowSteps rebuilds the rows
    // would overwrite the very selection it is about to show. A row of -1 means no current cell.
    connect(steps_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!showing_) list_.Steps().Select(row >= 0 ? std::optional(row) : std::nullopt);
    });
    connect(steps_, &QTableWidget::customContextMenuRequested, this, &MacroPage::ShowMenu);
    connect(cycles_, &QLineEdit::textEdited, this, &MacroPage::OnCyclesEdited);
    // `clicked` and not `toggled`: the setChecked calls in Open and ChangeDelayMode must not
    // switch the mode again.
    connect(delayMode_, &QCheckBox::clicked, this, &MacroPage::ChangeDelayMode);
}

MacroPage::~MacroPage() = default;

void MacroPage::Place(const CIniFile& layout) {
    PlaceControl(*listBox_, layout, "BUTTONINFO", "FUNC_MACRO_LIST");
    PlaceControl(*listLabel_, layout, "BUTTONINFO", "MARCO_NAME_SETTING");
    PlaceControl(*steps_, layout, "BUTTONINFO", "FUNC_MACRO_LIST2");
    // Only after the placement above, since the height it gives the table is what gets divided
    // into rows.
    FitWholeRows(*steps_);
    PlaceControl(*delayMode_, layout, "BUTTONINFO", "FUNC_MACRO_RECORD_DELAY");
    PlaceControl(*delayLabel_, layout, "BUTTONINFO", "FUNC_MACRO_RECORD_DELAY2");
    // Each label names the control beside it, for assistive technologies.
    delayLabel_->setBuddy(delayMode_);
    listLabel_->setBuddy(listBox_);
    cyclesLabel_->setBuddy(cycles_);
    PlaceControl(*cycles_, layout, "BUTTONINFO", "FUNC_MACRO_CYCLES");
    PlaceControl(*cyclesLabel_, layout, "BUTTONINFO", "FUNC_MACRO_CYCLES_PROMPT");
}

void MacroPage::SetTexts(int languageIndex) {
    const auto text = [&](const char* key) {
        return QString::fromStdString(services_.texts.GetLangText(key, languageIndex));
    };
    listLabel_->setText(text("MACRO_NAME_SETTING"));
    delayLabel_->setText(text("RECORD_DELAY"));
    cyclesLabel_->setText(text("MACRO_CYCLES"));
    steps_->setHorizontalHeaderLabels(
        {text("MACRO_KEYS_TISHI"), text("MACRO_ACTION_TISHI"), text("MACRO_DELAY_MS")});
    // The headings must carry the new language's texts by now, because their widths are measured.
    FitColumns(*steps_);
    ShowSteps();  // key names follow the language
}

void MacroPage::StyleButtons(CPngButton::TextStyle style, int languageIndex) {
    const auto text = [&](const char* key) {
        return key == nullptr
                   ? QString()
                   : QString::fromStdString(services_.texts.GetLangText(key, languageIndex));
    };
    struct Label {
        int id;
        const char* text;
        const char* tip;
    };
    // The record button's label depends on whether a recording runs, so a change of style or
    // language in the middle of one still offers to stop it.
    const Label kLabels[] = {{kRecord, Recording() ? "MACRO_ACTION_STOP_RECORD1" : "A_RECORD",
                              Recording() ? "MACRO_ACTION_STOP_RECORD" : "MACRO_ACTION_RECORD"},
                             {kTop, "A_TOP1", "A_TOP"},
                             {kUp, "A_UP", "A_UP"},
                             {kDown, "A_DOWN1", "A_DOWN"},
                             {kBottom, "A_BOTTOM", "A_BOTTOM"},
                             {kDeleteStep, "A_DELETE", "A_DELETE"},
                             {kClearSteps, "A_CLEAR", "A_CLEAR"}};
    // `style` is a copy; the caller's point size stays as it was.
    style.pointSize = 7;
    for (const Label& label : kLabels) {
        CPngButton* button = button_(label.id);
        if (button == nullptr) continue;
        button->SetTextStyle(style);
        button->setText(text(label.text));
        button->SetToolTipText(
            label.id == kRecord ? RecordTip(text(label.tip), languageIndex) : text(label.tip),
            true);
    }
}

void MacroPage::SetVisible(bool visible) {
    // The play count's label goes with its box: on another page it would label nothing.
    for (QWidget* control : std::initializer_list<QWidget*>{
             listBox_, listLabel_, steps_, delayMode_, delayLabel_, cycles_, cyclesLabel_}) {
        control->setVisible(visible);
    }
    for (int id : {kAdd, kDelete, kRecord, kDeleteStep, kClearSteps, kTop, kUp, kDown, kBottom}) {
        if (CPngButton* button = button_(id)) button->setVisible(visible);
    }
}

// The entry's name for the stored delay mode comes from the language texts; Open and
// ChangeDelayMode both take it from here.
std::string MacroPage::DelayModeEntry() const {
    return services_.texts.Text("MACRO_ACTION_RECORD_DELAY");
}

// Stops a recording first, because the recorder works on the steps of the list that is about to be
// replaced.
void MacroPage::Open() {
    StopRecording();
    {
        // The lock covers only the reading of the config and is released before the settings are
        // used and the controls drawn.
        std::lock_guard lock(services_.store.ConfigLock());
        list_.Load(services_.store.Config().macros);
    }
    // The stored mode, written back so that a stray value becomes 0.
    const std::optional<std::string> stored =
        services_.settings.ReadString(kProfileStoreKey, DelayModeEntry());
    // A missing entry counts as "0".
    delayModeValue_ = DelayModeFromStored(stored.value_or("0"));
    static_cast<void>(services_.settings.WriteString(
        kProfileStoreKey, DelayModeEntry(), std::to_string(static_cast<int>(delayModeValue_))));
    delayMode_->setChecked(delayModeValue_ == RecordDelayMode::Measured);
    delayMode_->setText(QString());
    // Stands when no macro is current; otherwise ShowSteps replaces it with that macro's own
    // count.
    cycles_->setText(QStringLiteral("1"));
    ShowList();
    ShowSteps();
}

// Falls back to the first macro when the id is 0 or not found. With ids 5, 7 and 7, asking for 7
// selects index 2, as the last match wins, and asking for 9 selects index 0. An empty list is left
// alone.
void MacroPage::SelectMacroWithId(std::uint32_t id) {
    if (Empty()) return;
    const std::span<const MacroRecord> macros = list_.Macros();
    int index = 0;
    for (int i = 0; i < static_cast<int>(macros.size()); ++i) {
        if (id != 0 && macros[static_cast<std::size_t>(i)].id == id) index = i;
    }
    SelectIndex(index);
}

void MacroPage::SelectIndex(int index) {
    // The rename applies to the current macro, so a name still pending must be settled before the
    // selection moves, or it would land on the newly chosen one.
    CommitTypedName();
    list_.Select(index);
    ShowList();
    ShowSteps();
}

// Returns false for an id that is none of this page's buttons, though a pending name is committed
// even then.
bool MacroPage::HandleCommand(int command) {
    // The skin buttons take no focus, so a name being typed is committed here.
    CommitTypedName();
    switch (command) {
        case kAdd:
            Add();
            return true;
        case kDelete:
            Delete();
            return true;
        case kRecord:
            if (Recording()) {
                StopRecording();
            } else {
                StartRecording();
            }
            return true;
        case kDeleteStep:
            DeleteStep();
            return true;
        case kClearSteps:
            ClearSteps();
            return true;
        case kTop:
            MoveStep(MacroActionList::Move::Top);
            return true;
        case kUp:
            MoveStep(MacroActionList::Move::Up);
            return true;
        case kDown:
            MoveStep(MacroActionList::Move::Down);
            return true;
        case kBottom:
            MoveStep(MacroActionList::Move::Bottom);
            return true;
        default:
            return false;
    }
}

void MacroPage::Add() {
    if (list_.Add() == MacroWorkingList::AddResult::ListFull) {
        // The list is unchanged when it is full, so there is nothing to redraw or to report as
        // edited.
        Say(FormatWithNumber(services_.texts.Text("MACRO_ERR_MAX"), kMaxMacros));
        return;
    }
    ShowList();
    ShowSteps();
    Changed();
}

void MacroPage::Delete() {
    // RemoveCurrent is handed the check for a macro in use, which gets the store and the prompt.
    // If the macro stays, the page stays as it is too.
    const bool deleted = list_.RemoveCurrent([this](const MacroRecord& macro) {
        return MacroInUseCheck(services_.store, services_.prompt, services_.texts, macro);
    });
    if (!deleted) return;
    ShowList();
    ShowSteps();
    Changed();
}

void MacroPage::CommitTypedName() {
    if (!typedName_) return;
    // The pending name is cleared before it is applied, so a second call, such as editingFinished
    // arriving after a button's commit, finds nothing and does not rename twice.
    const QString typed = *std::exchange(typedName_, std::nullopt);
    Rename(typed);
}

void MacroPage::Rename(const QString& typed) {
    // Taken before the rename, which can give an empty list its first macro. In that case the
    // whole page is drawn; otherwise only the one entry in the box changes.
    const bool created = Empty();
    // At most 259 UTF-16 units are passed on: of 300 typed, the last 41 are dropped.
    const std::u16string name = list_.Rename(ToUtf16(typed.left(259)));
    if (list_.Count() == 0) return;
    if (created) {
        ShowList();
        ShowSteps();
    } else {
        showing_ = true;
        const int current = list_.Current().value_or(0);
        listBox_->setItemText(current, FromUtf16(name));
        // The accepted name can differ from the typed one, being cut or changed by the rename
        // rule, and the box must then show the accepted one.
        if (FromUtf16(name) != typed) listBox_->setEditText(FromUtf16(name));
        showing_ = false;
    }
    Changed();
}

void MacroPage::ShowList() {
    showing_ = true;
    listBox_->clear();
    for (const MacroRecord& macro : list_.Macros())
        listBox_->addItem(FromUtf16(macro.Name()));
    // An index of -1 leaves the box without a choice when no macro is current.
    listBox_->setCurrentIndex(list_.Current().value_or(-1));
    showing_ = false;
}

void MacroPage::ShowSteps() {
    // Set before the row count changes, since removing rows can already move the current cell,
    // while the list's selection is only read further down.
    showing_ = true;
    const MacroActionList& steps = list_.Steps();
    steps_->setRowCount(steps.Count());
    for (int row = 0; row < steps.Count(); ++row)
        ShowStep(row);
    if (const std::optional<int> selected = steps.Selection()) {
        steps_->setCurrentCell(*selected, 0);
        steps_->scrollToItem(steps_->item(*selected, 0));
    } else {
        steps_->clearSelection();
    }
    // Without a current macro the play count box keeps what it shows.
    if (const std::optional<int> current = list_.Current()) {
        cycles_->setText(
            QString::number(list_.Macros()[static_cast<std::size_t>(*current)].cycleCount));
    }
    showing_ = false;
    StepButtonsFollow();
}

void MacroPage::ShowStep(int row) {
    const MacroAction& action = list_.Steps().Rows()[static_cast<std::size_t>(row)];
    // Direction 0 is a press, and every other value is shown as a release.
    const QString texts[] = {QString::fromStdString(KeyNameOf(services_.texts, action.keyCode)),
                             QString::fromUtf8(action.direction == 0 ? kPress : kRelease),
                             QString::number(action.delay)};
    const QColor grey = steps_->palette().color(QPalette::Disabled, QPalette::Text);
    for (int column = 0; column < 3; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        if (column < 2) item->setForeground(grey);
        if (column == 0) item->setToolTip(texts[column]);  // a long name may show cut short
        // The table takes ownership of the new item and deletes the one it replaces.
        steps_->setItem(row, column, item);
    }
}

// Whether a macro is current decides, not whether a step is selected.
void MacroPage::StepButtonsFollow() {
    const bool current = list_.Current().has_value();
    for (int id : kStepButtons) {
        if (CPngButton* button = button_(id)) button->setEnabled(current);
    }
}

void MacroPage::OnCyclesEdited(const QString& text) {
    const std::uint8_t cycles = CycleCountFromText(text.toStdString());
    // Text that does not print the same as its count is replaced: "007" can never stay, because a
    // number is written without leading zeros. setText does not emit textEdited, so this does not
    // call itself again.
    if (text != QString::number(cycles)) cycles_->setText(QString::number(cycles));
    list_.SetCycleCount(cycles);
    Changed();
}

std::uint8_t MacroPage::CycleCount() const {
    return CycleCountFromText(cycles_->text().toStdString());
}

// Gives 0 when no macro is current, the value that SelectMacroWithId treats as matching none.
std::uint16_t MacroPage::SelectedMacroId() const {
    const std::optional<int> current = list_.Current();
    return current ? MacroIdAt(list_.Macros(), *current) : 0;
}

// The mode kept here decides and the check box follows it. The choice is stored at once, whether
// or not the dialog is later confirmed, and a running recording takes it up from here on.
void MacroPage::ChangeDelayMode() {
    delayModeValue_ = delayModeValue_ == RecordDelayMode::Measured ? RecordDelayMode::Fixed
                                                                   : RecordDelayMode::Measured;
    delayMode_->setChecked(delayModeValue_ == RecordDelayMode::Measured);
    static_cast<void>(services_.settings.WriteString(
        kProfileStoreKey, DelayModeEntry(), std::to_string(static_cast<int>(delayModeValue_))));
    if (recorder_) recorder_->SetDelayMode(delayModeValue_);
}

void MacroPage::DeleteStep() {
    list_.Steps().DeleteSelected();
    ShowSteps();
    Changed();
}

void MacroPage::ClearSteps() {
    // Nothing to clear, so no question is asked.
    if (list_.Steps().Count() == 0) return;
    // The default answer is No, so a hasty Enter keeps the steps.
    if (services_.prompt.ShowMessage(services_.texts.Text("MACRO_ACTION_CLEAR_CONFIRM"),
                                     PromptButtons::YesNo,
                                     {.defaultNo = true}) != PromptAnswer::Yes) {
        return;
    }
    list_.Steps().Clear();
    ShowSteps();
    Changed();
}

void MacroPage::MoveStep(MacroActionList::Move move) {
    list_.Steps().MoveSelected(move);
    ShowSteps();
    // The list gets the focus, and the arrow keys go on from its current row.
    steps_->setFocus();
    Changed();
}

void MacroPage::EditCell(int row, int column) {
    // Closes an editor still open in another cell and stores its delay. This comes before the new
    // selection and editor, because EndEdit draws the rows anew and removes every cell's control.
    EndEdit();
    list_.Steps().Select(row);
    const MacroAction action = list_.Steps().Rows()[static_cast<std::size_t>(row)];
    if (column == 0) {
        auto* keys = new QComboBox;
        for (int position = 0; position < kOfferedPickerPositions; ++position)
            keys->addItem(QString::fromStdString(PickerNameAt(services_.texts, position)));
        keys->setMaxVisibleItems(20);
        // The list opens wider than its narrow cell, so that no key name is cut.
        keys->view()->setMinimumWidth(keys->view()->sizeHintForColumn(0) + 24);
        // A key code the picker does not offer leaves the box without a choice; the step keeps its
        // code until the user picks another.
        keys->setCurrentIndex(PickerPositionOf(action.keyCode).value_or(-1));
        connect(keys, &QComboBox::activated, this, [this, row](int position) {
            list_.Steps().SetKey(row, KeyCodeAtPickerPosition(position));
            // Put off to the event loop, because EndEdit removes the very combo box whose signal
            // is being handled.
            QTimer::singleShot(0, this, [this] { EndEdit(); });
            Changed();
        });
        // The table takes ownership, which is why the editor is made without a parent.
        steps_->setCellWidget(row, column, keys);
        keys->showPopup();
    } else if (column == 1) {
        auto* direction = new QComboBox;
        direction->addItems({QString::fromUtf8(kPress), QString::fromUtf8(kRelease)});
        direction->setCurrentIndex(action.direction == 0 ? 0 : 1);
        connect(direction, &QComboBox::activated, this, [this, row](int chosen) {
            // The position is the stored direction: press was added first as 0, release second as
            // 1. The order of the two entries must therefore not change.
            list_.Steps().SetDirection(row, static_cast<std::uint16_t>(chosen));
            QTimer::singleShot(0, this, [this] { EndEdit(); });
            Changed();
        });
        steps_->setCellWidget(row, column, direction);
        direction->showPopup();
    } else {
        // The digits typed into the delay box are keystrokes too, and a running recorder could
        // take them for steps.
        StopRecording();
        auto* delay = new QLineEdit(QString::number(action.delay));
        // Digits only, with no limit on their number and none required; the size is judged when
        // EndEdit parses the text.
        delay->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), delay));
        connect(delay, &QLineEdit::editingFinished, this,
                [this] { QTimer::singleShot(0, this, [this] { EndEdit(); }); });
        steps_->setCellWidget(row, column, delay);
        delay->selectAll();
        delay->setFocus();
    }
}

// Closes whatever editor is open. Keys and directions are stored the moment they are chosen, so
// only a delay box still holds a value to read back. With no editor open this just commits a
// pending name and draws the steps again.
void MacroPage::EndEdit() {
    CommitTypedName();
    for (int row = 0; row < steps_->rowCount(); ++row) {
        auto* delay = qobject_cast<QLineEdit*>(steps_->cellWidget(row, 2));
        if (delay != nullptr) {
            const DelayText parsed = ParseDelayText(delay->text().toStdString());
            // The message does not cancel the edit: the delay that the parser gives along with
            // `tooLarge` is stored below.
            if (parsed.tooLarge) {
                Say(FormatWithNumber(services_.texts.Text("MACRO_ACTION_ERR_DELAY_MAX"),
                                     kMaxEditedDelay));
            }
            list_.Steps().SetDelay(row, parsed.delay);
            Changed();
        }
        for (int column = 0; column < 3; ++column) {
            if (steps_->cellWidget(row, column) != nullptr) steps_->removeCellWidget(row, column);
        }
    }
    ShowSteps();
}

// A pending name and the current macro's edited steps go into the list before it is copied;
// otherwise the copy would lack the latest changes. The caller gets its own list, which later
// edits here do not touch.
MacroList MacroPage::WorkingList() {
    CommitTypedName();
    list_.SaveCurrent();
    const std::span<const MacroRecord> macros = list_.Macros();
    return MacroList(macros.begin(), macros.end());
}

// A name still pending is dropped here, not committed, even when `ok` is true; WorkingList is the
// call that takes it in.
void MacroPage::Close(bool ok) {
    typedName_.reset();
    StopRecording();
    // The editors are removed directly and not through EndEdit, which would store an open delay
    // and report an edit while the page is closing.
    for (int row = 0; row < steps_->rowCount(); ++row) {
        for (int column = 0; column < 3; ++column)
            steps_->removeCellWidget(row, column);
    }
    // The counter for new macros' names is kept on OK and put back on cancel.
    if (ok) {
        list_.CommitNameCounter();
    } else {
        list_.RestoreNameCounter();
    }
    list_.Load({});
    ShowList();
    ShowSteps();
}

// The idle tip and the recording tip both come through here, so the note about kept keys stays as
// a second line when the button switches between them.
QString MacroPage::RecordTip(const QString& tip, int languageIndex) const {
    if (!keptKeysNoteShown_) return tip;
    return tip + QStringLiteral("\n") +
           QString::fromStdString(
               services_.texts.GetLangText("KEY_WAYLAND_KEPT_KEYS", languageIndex));
}

void MacroPage::StartRecording() {
    // Steps need a macro to go into, and a second start would throw away the running recorder.
    if (Recording() || !list_.Current()) return;
    recorder_ = std::make_unique<MacroRecorder>(list_.Steps(), delayModeValue_, Now());
    // A fresh clock, so that no timing carries over from an earlier recording.
    eventClock_ = KeyEventClock{};
    // The recorder was given the current macro's steps, so the controls that would make another
    // macro current or remove this one are disabled until StopRecording.
    for (QWidget* control : {static_cast<QWidget*>(listBox_), static_cast<QWidget*>(button_(kAdd)),
                             static_cast<QWidget*>(button_(kDelete))}) {
        if (control != nullptr) control->setEnabled(false);
    }
    if (CPngButton* record = button_(kRecord)) {
        record->SetSelected(true);
        record->setText(QString::fromStdString(services_.texts.Text("MACRO_ACTION_STOP_RECORD1")));
        record->SetToolTipText(
            RecordTip(QString::fromStdString(services_.texts.Text("MACRO_ACTION_STOP_RECORD")),
                      services_.texts.GetLanguageIndex()),
            true);
    }
    emit RecordingChanged(true);
}

void MacroPage::StopRecording() {
    // Callable at any time: when nothing is being recorded it changes no control and emits no
    // signal, which Open, Close and EditCell rely on.
    if (!Recording()) return;
    recorder_.reset();
    for (QWidget* control : {static_cast<QWidget*>(listBox_), static_cast<QWidget*>(button_(kAdd)),
                             static_cast<QWidget*>(button_(kDelete))}) {
        if (control != nullptr) control->setEnabled(true);
    }
    if (CPngButton* record = button_(kRecord)) {
        const QString text = QString::fromStdString(services_.texts.Text("MACRO_ACTION_RECORD"));
        record->SetSelected(false);
        record->setText(text);
        record->SetToolTipText(RecordTip(text, services_.texts.GetLanguageIndex()), true);
    }
    emit RecordingChanged(false);
}

bool MacroPage::Record(const Keystroke& keystroke) {
    if (!recorder_) return false;
    // The number of steps tells whether the table must be redrawn, apart from the recorder's
    // answer: a keystroke can be swallowed without adding a row.
    const int before = list_.Steps().Count();
    const bool swallowed =
        recorder_->OnKeystroke(keystroke.code, keystroke.released, keystroke.autoRepeat,
                               eventClock_.Tick(keystroke.time, Now()));
    if (list_.Steps().Count() != before) {
        ShowSteps();
        Changed();
    }
    return swallowed;
}

// False when nothing is being recorded or the recorder has no such press to take back; the table
// is then left as it is.
bool MacroPage::TakeBackLastPressOf(KeyCode code) {
    if (!recorder_ || !recorder_->TakeBackLastPressOf(code)) return false;
    ShowSteps();
    Changed();
    return true;
}

void MacroPage::ShowMenu(const QPoint& at) {
    QMenu menu(steps_);
    menu.addAction(QString::fromStdString(services_.texts.Text("MACRO_IMPORT")), this,
                   &MacroPage::ImportMacro);
    QAction* exporting =
        menu.addAction(QString::fromStdString(services_.texts.Text("MACRO_EXPORT")), this,
                       &MacroPage::ExportMacro);
    // Import stays available without a current macro, since it adds one of its own; export needs
    // one to write.
    exporting->setEnabled(list_.Current().has_value());
    // The position arrives in the viewport's coordinates, not the table's, which would be off by
    // the headings. exec returns only once the menu has closed, so the menu can live on the stack.
    menu.exec(steps_->viewport()->mapToGlobal(at));
}

void MacroPage::ImportMacro() {
    CommitTypedName();
    const QString path = services_.macroFiles.open(steps_, QString());
    if (path.isEmpty()) return;
    MacroTextError error;
    // The file is read before a macro is added, so an unreadable one leaves the list as it was.
    const std::optional<MacroRecord> imported =
        ReadMacroTextFile(path.toStdString(), services_.texts, error);
    if (!imported) {
        Say(FormatWithString(
            services_.texts.Text("MACRO_IMPORT_FAILED"),
            error.line > 0 ? std::to_string(error.line) + ": " + error.reason : error.reason));
        return;
    }
    if (list_.Add() == MacroWorkingList::AddResult::ListFull) {
        Say(FormatWithNumber(services_.texts.Text("MACRO_ERR_MAX"), kMaxMacros));
        return;
    }
    // Add has made the new macro the current one, so the steps, the play count and the name all go
    // to it.
    list_.Steps().Load(*imported);
    list_.SetCycleCount(imported->cycleCount);
    list_.SaveCurrent();
    // The imported name passes through the same rename rule as a typed one and may come out
    // different; ShowList then shows the result.
    static_cast<void>(list_.Rename(imported->Name()));
    ShowList();
    ShowSteps();
    Changed();
}

void MacroPage::ExportMacro() {
    CommitTypedName();
    const std::optional<int> current = list_.Current();
    if (!current) return;
    // The steps being edited must be saved into the record first, since the file is written from
    // the record.
    list_.SaveCurrent();
    const MacroRecord& macro = list_.Macros()[static_cast<std::size_t>(*current)];
    const QString path =
        services_.macroFiles.save(steps_, FromUtf16(macro.Name()) + QStringLiteral(".txt"));
    if (path.isEmpty()) return;
    if (!WriteMacroTextFile(path.toStdString(), macro)) {
        Say(FormatWithString(services_.texts.Text("MACRO_EXPORT_FAILED"), path.toStdString()));
    }
}

void MacroPage::Say(const std::string& text) {
    services_.prompt.ShowMessage(text, PromptButtons::Ok);
}

// Open and Close do not come through here, so loading or emptying the list does not count as an
// edit.
void MacroPage::Changed() {
    emit Edited();
}

}  // namespace tarnix
