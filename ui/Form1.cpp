// The main window: the board, the equations, the score and the clock, and the game's start-up
// and shut-down.
#include "ui/Form1.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "core/accessible_names.h"
#include "core/numeric_text.h"
#include "core/texts.h"
#include "core/tile_placement.h"
#include "core/time_attack.h"
#include "ui/Announcer.h"
#include "ui/AttackRecorder.h"
#include "ui/GameMessageBox.h"
#include "ui/MarkFrame.h"
#include "ui/PictureBox.h"
#include "ui/RecordsWindow.h"
#include "ui/SlotRecordBox.h"
#include "ui/accessible_roles.h"
#include "ui/captions.h"
#include "ui/frmMenu.h"
#include "ui/layout.h"
#include "ui/program_look.h"
#include "ui/reachable_place.h"
#include "ui/window_services.h"
#include "ui/window_zoom.h"

namespace corvil {

namespace {

// The settings file's section and keys.
constexpr std::string_view kSection = "Data";
constexpr std::string_view kLeftKey = "XPOS";
constexpr std::string_view kTopKey = "YPOS";
constexpr std::string_view kBestTimeKey = "MAX";
constexpr std::string_view kZoomKey = "ZOOM";

constexpr int kTimer1IntervalMs = 100;

// The X protocol's window coordinates are 16-bit; a stored position beyond them would wrap.
constexpr int kFarthestWindowPixel = std::numeric_limits<std::int16_t>::max();

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kLeftButton;
        case Qt::RightButton:
            return kRightButton;
        case Qt::MiddleButton:
            return kMiddleButton;
        default:
            return 0;
    }
}

QString IndexedName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// The zoom keys: Ctrl with "+" (or "=", the same key unshifted), "-" or "0", on the main keys or
// the keypad.
std::optional<GameKey> ZoomKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::ControlModifier) {
        return std::nullopt;
    }
    switch (event.key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return GameKey::ZoomIn;
        case Qt::Key_Minus:
            return GameKey::ZoomOut;
        case Qt::Key_0:
            return GameKey::ZoomReset;
        default:
            return std::nullopt;
    }
}

// Only a real change is told to a screen reader, not every tick's repetition.
void SetAccessibleName(QWidget* widget, const std::string& text) {
    const QString name = QString::fromStdString(text);
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

void SetAccessibleDescription(QWidget* widget, const std::string& text) {
    const QString description = QString::fromStdString(text);
    if (widget->accessibleDescription() != description) {
        widget->setAccessibleDescription(description);
    }
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    return label;
}

}  // namespace

Form1::Form1(Form1Options options)
    : options_(std::move(options)),
      screenScale_(TwipScale::ForScreen(QGuiApplication::primaryScreen())),
      scale_(screenScale_) {
    // The first step of start-up: the one seeding of the run, before anything else is made.
    std::unique_ptr<RandomSource> random =
        options_.random ? std::move(options_.random) : std::make_unique<DefaultRandom>();
    setObjectName(QStringLiteral("Form1"));
    InstallAccessibleRoles();
    // The zoom comes next, since the window's size depends on it.
    WindowZoom& zoom = WindowZoom::Instance();
    const std::string storedZoom = GetIniString(kSection, kZoomKey, options_.executable);
    zoomStored_ = !storedZoom.empty();
    zoom.SetPercent(ZoomFromSetting(storedZoom));
    scale_ = zoom.Scale(QGuiApplication::primaryScreen());
    BuildControls();
    StartUp(std::move(random));
}

// The records window goes first: it reads the database and the best time that go with the rest.
Form1::~Form1() {
    delete recordsWindow_;
}

void Form1::BuildControls() {
    setWindowTitle(QtText(caption::kApplication));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Later controls stack above earlier ones. The labels come first, beneath everything else,
    // as labels drawn on the window itself would be.
    Label1 = MakeLabel(this, QStringLiteral("Label1"), {});

    // Placed by start-up, which nudges them from their places in the layout.
    for (int i = 0; i < kEquationCount; ++i) {
        Label2[i] = MakeLabel(this, IndexedName("Label2", i), QtText(text::kPlus));
        Label3[i] = MakeLabel(this, IndexedName("Label3", i), QtText(text::kEquals));
        Label4[i] = MakeLabel(this, IndexedName("Label4", i), {});
    }

    Label6 = MakeLabel(this, QStringLiteral("Label6"), {});
    Label5 = MakeLabel(this, QStringLiteral("Label5"), {});

    for (int s = 0; s < kSlotCount; ++s) {
        Text1[s] = new SlotRecordBox(this);
        Text1[s]->setObjectName(IndexedName("Text1", s));

        Picture1[s] = new PictureBox(QtColour(layout::kSlotFrameColour), this);
        Picture1[s]->setObjectName(IndexedName("Picture1", s));
    }
    // Made after the frames, so that a tile standing in a slot covers its frame.
    for (int d = 0; d < kTileCount; ++d) {
        Picture2[d] = new PictureBox(QtColour(layout::kTileColours[d]), this);
        Picture2[d]->setObjectName(IndexedName("Picture2", d));
    }

    Command1 = new QPushButton(QtText(caption::kCheck), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1Click);
    Command2 = new QPushButton(QtText(caption::kNext), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->hide();
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2Click);

    slotCursor_ = new MarkFrame(MarkFrame::Style::Solid, this);
    slotCursor_->setObjectName(QStringLiteral("slotCursor"));
    selectionMark_ = new MarkFrame(MarkFrame::Style::Dashed, this);
    selectionMark_->setObjectName(QStringLiteral("selectionMark"));
    announcer_ = new Announcer(this);
    holdTimer_ = new QTimer(this);
    holdTimer_->setObjectName(QStringLiteral("holdTimer"));
    holdTimer_->setSingleShot(true);
    holdTimer_->setInterval(kTouchHoldMs);
    connect(holdTimer_, &QTimer::timeout, this,
            [this] { Follow(session_->input().HoldLasted(holdTimer_->interval())); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimer1IntervalMs);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1Timer);

    // Every press and key on a control comes here first: only the tiles and the clock answer a
    // press, and the game's keys work wherever the focus stands.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->installEventFilter(this);
    }

    // Where the layout puts them; start-up then nudges the equation labels and puts the frames
    // on the slots.
    for (int i = 0; i < kEquationCount; ++i) {
        const layout::EquationRow& row = layout::kEquationRows[i];
        Label2Rect[i] = {row.op.x, row.op.y, layout::kOperatorWidth, layout::kEquationLabelHeight};
        Label3Rect[i] = {row.equals.x, row.equals.y, layout::kEqualsWidth,
                         layout::kEquationLabelHeight};
        Label4Rect[i] = {row.result.x, row.result.y, layout::kResultWidth,
                         layout::kEquationLabelHeight};
    }
    LayOut();
}

void Form1::LayOut() {
    const WindowZoom& zoom = WindowZoom::Instance();
    setFont(zoom.DefaultFont());
    // The tiles' tooltips too, which Qt draws in a face of their own.
    QToolTip::setFont(zoom.DefaultFont());
    setFixedSize(scale_.ToPixelsX(layout::kClientWidth), scale_.ToPixelsY(layout::kClientHeight));
    Label1->setGeometry(scale_.ToPixels(layout::kLabel1));
    for (int i = 0; i < kEquationCount; ++i) {
        Label2[i]->setGeometry(scale_.ToPixels(Label2Rect[i]));
        Label3[i]->setGeometry(scale_.ToPixels(Label3Rect[i]));
        Label4[i]->setGeometry(scale_.ToPixels(Label4Rect[i]));
    }
    Label6->setGeometry(scale_.ToPixels(layout::kLabel6));
    Label6->setFont(zoom.Font(fonts::kClock));
    Label5->setGeometry(scale_.ToPixels(layout::kLabel5));
    Label5->setFont(zoom.Font(fonts::kClock));

    // Lines the layout gives in screen pixels grow with the zoom as the twips do.
    const auto pixels = [this](int screenPixels) {
        return scale_.ToPixelsX(PixelToTwipX(screenPixels));
    };
    const BorderRings rings{pixels(1), pixels(2) - pixels(1)};
    const int drawingAreaInset = pixels(2);
    for (int s = 0; s < kSlotCount; ++s) {
        Text1[s]->setGeometry(scale_.ToPixels(layout::SlotRecordRect(s)));
        Picture1[s]->setGeometry(scale_.ToPixels(SlotFrameRect(s)));
        Picture1[s]->SetBorder(rings, drawingAreaInset);
    }
    for (int d = 0; d < kTileCount; ++d) {
        if (!session_) {
            Picture2[d]->setGeometry(scale_.ToPixels(layout::TileRect(d)));
        }
        Picture2[d]->SetBorder(rings, drawingAreaInset);
        Picture2[d]->MoveText(DigitPlace());
    }
    Command1->setGeometry(scale_.ToPixels(layout::kCommand1));
    Command2->setGeometry(scale_.ToPixels(layout::kCommand2));
    const MarkFrame::Widths markWidths{pixels(1), pixels(3) - pixels(1)};
    slotCursor_->SetWidths(markWidths);
    selectionMark_->SetWidths(markWidths);
    if (session_) {
        ShowState();
    }
}

TwipRect Form1::SlotFrameRect(int s) const {
    const TwipRect frame = layout::SlotFrameRect(s);
    if (!slotFramesPlaced_) {
        return frame;
    }
    const TwipRect slot = layout::SlotRecordRect(s);
    return {slot.left, slot.top, frame.width, frame.height};
}

QPoint Form1::DigitPlace() const {
    return {scale_.ToPixelsX(PixelToTwipX(layout::kDigitPixelsFromLeft)),
            scale_.ToPixelsY(PixelToTwipY(layout::kDigitPixelsFromTop))};
}

GameHooks Form1::Hooks() {
    GameHooks hooks;
    hooks.showMessage = [this](const std::string& message) { ShowMessage(message); };
    hooks.storeBestTime = [this](const std::string& tenths) {
        SetIniString(kSection, kBestTimeKey, tenths, options_.executable);
    };
    hooks.reportAttack = [this](const AttackEvent& event) { recorder_->Take(event); };
    hooks.setCheckButtonsEnabled = [this](bool enabled) {
        // Disabling the focused button leaves the window without focus: give it back, so that
        // the keyboard goes on checking.
        const bool hadFocus = Command1->hasFocus() || !focusWidget();
        Command1->setEnabled(enabled);
        Command2->setEnabled(enabled);
        if (enabled && hadFocus) {
            Command1->setFocus();
        }
    };
    return hooks;
}

void Form1::StartUp(std::unique_ptr<RandomSource> random) {
    const std::int32_t storedBestTime = PlaceWindowAndReadBestTime();
    recorder_ =
        std::make_unique<AttackRecorder>(options_.executable, [this] { emit attackRecorded(); });
    frmMenu_ = std::make_unique<frmMenu>([this] { EndProcess(); });
    connect(frmMenu_.get(), &frmMenu::startTimeAttackChosen, this, &Form1::mTimeAClick);
    connect(frmMenu_.get(), &frmMenu::recordsChosen, this, &Form1::ShowRecords);
    NudgeEquationLabels();
    SetUpTilesAndSlots();
    session_ = std::make_unique<GameSession>(std::move(random), storedBestTime, Hooks());
    // The session refuses the player's operations while the menu is open; an item chosen runs
    // once it has closed.
    connect(frmMenu_->mpop(), &QMenu::aboutToShow, this, [this] { session_->SetMenuOpen(true); });
    connect(frmMenu_->mpop(), &QMenu::aboutToHide, this, [this] { session_->SetMenuOpen(false); });
    ShowState();
}

std::int32_t Form1::PlaceWindowAndReadBestTime() {
    const std::string storedLeft = GetIniString(kSection, kLeftKey, options_.executable);
    if (storedLeft.empty()) {
        CentreOnScreen(this);
        return 0;
    }
    const double left = LeadingNumber(storedLeft);
    const double top = LeadingNumber(GetIniString(kSection, kTopKey, options_.executable));
    const QPoint corner(
        std::clamp(screenScale_.ToPixelsX(left), -kFarthestWindowPixel, kFarthestWindowPixel),
        std::clamp(screenScale_.ToPixelsY(top), -kFarthestWindowPixel, kFarthestWindowPixel));
    // A place left by a screen that is gone would put the window out of the player's reach.
    if (TitleBarReachable(*this, corner)) {
        move(corner);
    } else {
        CentreOnScreen(this);
    }
    return RoundToInt32(LeadingNumber(GetIniString(kSection, kBestTimeKey, options_.executable)));
}

void Form1::NudgeEquationLabels() {
    const std::int32_t down = PixelToTwipY(layout::kEquationNudgePixels);
    const std::int32_t right = PixelToTwipX(layout::kEquationNudgePixels);
    for (int i = 0; i < kEquationCount; ++i) {
        Label2Rect[i].top += down;
        Label2Rect[i].left += right;
        Label3Rect[i].top = Label2Rect[i].top;
        Label3Rect[i].left += right;
        Label4Rect[i].top = Label2Rect[i].top;
        Label2[i]->setGeometry(scale_.ToPixels(Label2Rect[i]));
        Label3[i]->setGeometry(scale_.ToPixels(Label3Rect[i]));
        Label4[i]->setGeometry(scale_.ToPixels(Label4Rect[i]));
    }
}

void Form1::SetUpTilesAndSlots() {
    slotFramesPlaced_ = true;
    for (int d = 0; d < kTileCount; ++d) {
        Picture2[d]->DrawText(QString::number(d), DigitPlace());
        Text1[d]->hide();
        Picture1[d]->setGeometry(scale_.ToPixels(SlotFrameRect(d)));
    }
}

void Form1::Command1Click() {
    session_->Check();
    ShowState();
}

void Form1::Command2Click() {
    session_->Next();
    ShowState();
}

void Form1::Timer1Timer() {
    session_->Tick();
    ShowState();
}

void Form1::mTimeAClick() {
    session_->StartAttack();
    ShowState();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const std::optional<GameKey> key = GameKeyOf(*static_cast<QKeyEvent*>(event));
            return key && Follow(session_->input().Key(*key));
        }
        case QEvent::MouseMove:
            if (TravelledFar(pressedAt_,
                             static_cast<QMouseEvent*>(event)->globalPosition().toPoint())) {
                EndHold();
            }
            return false;
        case QEvent::MouseButtonRelease:
            EndHold();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Follow(PressOn(watched, *static_cast<QMouseEvent*>(event)));
        default:
            return false;
    }
}

void Form1::mousePressEvent(QMouseEvent* event) {
    Follow(PressOn(this, *event));
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    if (TravelledFar(pressedAt_, event->globalPosition().toPoint())) {
        EndHold();
    }
}

void Form1::mouseReleaseEvent(QMouseEvent*) {
    EndHold();
}

void Form1::keyPressEvent(QKeyEvent* event) {
    const std::optional<GameKey> key = GameKeyOf(*event);
    if (!key || !Follow(session_->input().Key(*key))) {
        QWidget::keyPressEvent(event);
    }
}

InputOutcome Form1::PressOn(QObject* watched, const QMouseEvent& press) {
    Press input;
    input.button = ButtonCode(press.button());
    input.byFinger = press.device()->type() == QInputDevice::DeviceType::TouchScreen;
    const QPoint at = press.position().toPoint();
    pressedAt_ = press.globalPosition().toPoint();
    const auto tile = std::find(Picture2.begin(), Picture2.end(), watched);
    if (tile != Picture2.end()) {
        input.target = PressTarget::Tile;
        input.tile = static_cast<int>(tile - Picture2.begin());
        const QPoint inDrawingArea = at - Picture2[input.tile]->DrawingAreaOrigin();
        input.x = scale_.ToTwipsX(inDrawingArea.x());
        input.y = scale_.ToTwipsY(inDrawingArea.y());
        return session_->input().PressAt(input,
                                         [&](int t) { return DragTile(t, at, input.byFinger); });
    }
    if (watched == Label5) {
        input.target = PressTarget::Clock;
    } else if (watched == Command1 || watched == Command2) {
        input.target = PressTarget::Button;
    } else if (watched != this) {
        input.target = PressTarget::Control;
    }
    const QPoint inClient = watched == this ? at : static_cast<QWidget*>(watched)->mapTo(this, at);
    input.x = scale_.ToTwipsX(inClient.x());
    input.y = scale_.ToTwipsY(inClient.y());
    return session_->input().PressAt(input, {});
}

TileDrag Form1::DragTile(int tile, QPoint grabbedAt, bool byFinger) {
    PictureBox* control = Picture2[tile];
    control->raise();
    const DragOutcome outcome = DragControl(control, grabbedAt, byFinger);
    return {outcome, {scale_.ToTwipsX(control->x()), scale_.ToTwipsY(control->y())}};
}

std::optional<GameKey> Form1::GameKeyOf(const QKeyEvent& event) const {
    if (const std::optional<GameKey> zoomKey = ZoomKey(event)) {
        return zoomKey;
    }
    const int key = event.key();
    const bool shiftF10 = key == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier;
    if (key == Qt::Key_Menu || shiftF10) {
        return GameKey::Menu;
    }
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return std::nullopt;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return DigitKey(key - Qt::Key_0);
    }
    switch (key) {
        case Qt::Key_Left:
            return GameKey::Left;
        case Qt::Key_Right:
            return GameKey::Right;
        case Qt::Key_Up:
            return GameKey::Up;
        case Qt::Key_Down:
            return GameKey::Down;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            return GameKey::Clear;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return GameKey::Check;
        case Qt::Key_Escape:
            return GameKey::Cancel;
        case Qt::Key_E:
            return GameKey::ReadEquation;
        case Qt::Key_A:
            return GameKey::ReadEquations;
        case Qt::Key_T:
            return GameKey::ReadStatus;
        default:
            return std::nullopt;
    }
}

bool Form1::Follow(const InputOutcome& outcome) {
    if (outcome.refusal == Refusal::TilesLocked) {
        options_.beep();
    }
    if (outcome.zoom) {
        ChangeZoom(*outcome.zoom);
    }
    ShowState();
    if (const std::optional<FocusTarget> focus = session_->View().input.focus) {
        const auto& controls = focus->kind == FocusTarget::Kind::Slot ? Picture1 : Picture2;
        controls[focus->index]->setFocus();
    }
    if (outcome.watchHold) {
        holdTimer_->start();
    }
    if (outcome.openMenu) {
        switch (*outcome.openMenu) {
            case MenuPlace::Pointer:
                OpenPopupAt(QCursor::pos());
                break;
            case MenuPlace::Press:
            case MenuPlace::Hold:
                OpenPopupAt(pressedAt_);
                break;
            case MenuPlace::Focus: {
                const QWidget* anchor = focusWidget() ? focusWidget() : this;
                OpenPopupAt(anchor->mapToGlobal(anchor->rect().center()), true);
                break;
            }
        }
        ShowState();
    }
    return outcome.handled;
}

void Form1::EndHold() {
    holdTimer_->stop();
    session_->input().EndHold();
}

void Form1::OpenPopupAt(QPoint globalPixels, bool byKeyboard) {
    holdTimer_->stop();
    frmMenu_->Popup(globalPixels, byKeyboard);
}

void Form1::ShowMessage(const std::string& message) {
    // The board behind the message shows the moment it came; a tile held in a drag lets go of
    // the pointer, so that the box can be clicked.
    ShowState();
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    GameMessageBox box(QString::fromStdString(message), this);
    box.exec();
}

void Form1::ShowState() {
    const GameView view = session_->View();
    const Board& board = view.board;
    const InputView& input = view.input;
    Label1->setText(QString::fromStdString(board.instructionText));
    for (int i = 0; i < kEquationCount; ++i) {
        Label2[i]->setText(QString::fromStdString(board.opText[i]));
        Label4[i]->setText(QString::fromStdString(board.resultText[i]));
    }
    for (int s = 0; s < kSlotCount; ++s) {
        Text1[s]->setText(QString::fromStdString(board.slotText[s]));
    }
    for (int d = 0; d < kTileCount; ++d) {
        if (d != view.heldTile) {
            const TwipRect tile{RoundToInt32(board.tileLeft[d]), RoundToInt32(board.tileTop[d]),
                                layout::kTileSize, layout::kTileSize};
            Picture2[d]->setGeometry(scale_.ToPixels(tile));
        }
    }

    // A slot tells its whole equation too, so that the cursor's arrival reads it.
    for (int s = 0; s < kSlotCount; ++s) {
        SetAccessibleName(Picture1[s], SlotAccessibleName(board, s));
        SetAccessibleDescription(Picture1[s], EquationAccessibleName(board, EquationOfSlot(s)));
    }
    const bool locked = TilesLocked(session_->game().attack);
    for (int d = 0; d < kTileCount; ++d) {
        SetAccessibleName(Picture2[d], TileAccessibleName(board, d, input.chosenTile == d, locked));
    }
    for (int i = 0; i < kEquationCount; ++i) {
        SetAccessibleName(Label4[i], EquationAccessibleName(board, i));
    }
    ShowTilesLocked();
    if (input.cursorShown) {
        slotCursor_->Mark(Picture1[input.cursorSlot]->geometry());
    } else {
        slotCursor_->hide();
    }
    if (input.chosenTile) {
        selectionMark_->Mark(Picture2[*input.chosenTile]->geometry());
    } else {
        selectionMark_->hide();
    }

    const AttackView& attack = view.attack;
    Label5->setText(QString::fromStdString(attack.label5Text));
    QPalette clockPalette = Label5->palette();
    clockPalette.setColor(QPalette::WindowText, QtColour(attack.label5Colour));
    Label5->setPalette(clockPalette);
    Label5->setVisible(attack.label5Visible);
    Label6->setText(QString::fromStdString(attack.label6Text));
    frmMenu_->ShowState(attack);
    if (!view.timer1Running) {
        Timer1->stop();
    } else if (!Timer1->isActive()) {
        Timer1->start();
    }
    announcer_->Announce(QString::fromStdString(session_->TakeAnnouncement()));
}

void Form1::ShowTilesLocked() {
    QString toolTip;
    if (TilesLocked(session_->game().attack)) {
        toolTip = QtText(session_->View().attack.mTimeAEnabled ? caption::kLockedTileToolTip
                                                               : caption::kTimedOutTileToolTip);
    }
    if (toolTip == tileToolTip_) {
        return;
    }
    tileToolTip_ = toolTip;
    for (PictureBox* tile : Picture2) {
        tile->setToolTip(toolTip);
        if (toolTip.isEmpty()) {
            tile->unsetCursor();
        } else {
            tile->setCursor(Qt::ForbiddenCursor);
        }
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    SavePosition();
    UnloadOtherForms(objectName());
    EndProcess();
}

void Form1::EndProcess() {
    recorder_->Abandon(RoundToInt32(session_->game().attack.ta));
    options_.endProcess();
}

records::RecordsDatabase& Form1::recordsDatabase() {
    return recorder_->database();
}

void Form1::ShowRecords() {
    if (recordsWindow_) {
        recordsDatabase();  // stores first any attack that waits for the database
        recordsWindow_->Reload();
    } else {
        // The menu's best time, which is the game's own and not the history's.
        recordsWindow_ = new RecordsWindow(
            recordsDatabase(),
            [this] { return QString::fromStdString(session_->View().attack.tCaption); }, this);
        recordsWindow_->setAttribute(Qt::WA_DeleteOnClose);
        connect(this, &Form1::attackRecorded, recordsWindow_, [this] {
            if (const std::optional<records::AttackRecord>& stored = recorder_->storedAlone()) {
                recordsWindow_->AddStored(*stored);
            } else {
                recordsWindow_->Reload();
            }
        });
        CentreOnScreen(recordsWindow_);
    }
    recordsWindow_->show();
    recordsWindow_->raise();
    recordsWindow_->activateWindow();
}

RecordsWindow* Form1::recordsWindow() const {
    return recordsWindow_;
}

void Form1::SavePosition() {
    std::vector<IniValue> values;
    // A Wayland compositor places windows itself and tells no client where: keep what is stored.
    const bool placeKnown = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QPoint corner = frameGeometry().topLeft();
    const std::string left = NumberText(screenScale_.ToTwipsX(corner.x()));
    const std::string top = NumberText(screenScale_.ToTwipsY(corner.y()));
    if (placeKnown) {
        values.push_back({kLeftKey, left});
        values.push_back({kTopKey, top});
    }
    // A file without the key reads as 100 %: a game never zoomed leaves it as it was.
    const int zoom = WindowZoom::Instance().percent();
    const std::string zoomText = ZoomSetting(zoom);
    if (zoomStored_ || zoom != kNormalZoom) {
        values.push_back({kZoomKey, zoomText});
        zoomStored_ = true;
    }
    // All in one write, so that no kill or other copy can pair one place's left with another's
    // top, or a place with another's zoom.
    if (!values.empty()) {
        SetIniStrings(kSection, values, options_.executable);
    }
}

void Form1::ChangeZoom(ZoomChange change) {
    WindowZoom& zoom = WindowZoom::Instance();
    const int percent = ZoomedTo(zoom.percent(), change);
    if (percent == zoom.percent()) {
        return;
    }
    const QPoint corner = frameGeometry().topLeft();
    zoom.SetPercent(percent);
    scale_ = zoom.Scale(QGuiApplication::primaryScreen());
    LayOut();
    if (!TitleBarReachable(*this, corner)) {
        CentreOnScreen(this);
    } else if (frameGeometry().topLeft() != corner) {
        move(pos() + corner - frameGeometry().topLeft());
    }
}

void Form1::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & ~Qt::ShiftModifier) != Qt::ControlModifier) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    // A fine wheel or a touchpad sends parts of a notch; a whole notch is one step.
    zoomWheelTurn_ += event->angleDelta().y();
    while (std::abs(zoomWheelTurn_) >= kWheelNotch) {
        const bool in = zoomWheelTurn_ > 0;
        zoomWheelTurn_ -= in ? kWheelNotch : -kWheelNotch;
        Follow(session_->input().Key(in ? GameKey::ZoomIn : GameKey::ZoomOut));
    }
}

}  // namespace corvil
