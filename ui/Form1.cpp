// The main window: it wires its parts together, and it starts the game up and shuts it down.
#include "ui/Form1.h"

#include <string>
#include <utility>
#include <vector>

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <QToolTip>

#include "core/numeric_text.h"
#include "core/time_attack.h"
#include "records/daily_end.h"
#include "ui/Announcer.h"
#include "ui/AttackControls.h"
#include "ui/BoardControls.h"
#include "ui/GameMessageBox.h"
#include "ui/HelpWindow.h"
#include "ui/InputTranslator.h"
#include "ui/RecordsWindowLife.h"
#include "ui/WindowPlace.h"
#include "ui/WindowZoom.h"
#include "ui/accessible_roles.h"
#include "ui/captions.h"
#include "ui/frmMenu.h"
#include "ui/layout.h"
#include "ui/program_look.h"
#include "ui/window_services.h"

namespace corvil {

Form1::Form1(Form1Options options) : options_(std::move(options)), settings_(options_.executable) {
    // The first step of start-up: the one seeding of the run, before anything else is made.
    std::unique_ptr<RandomSource> random =
        options_.random ? std::move(options_.random) : std::make_unique<DefaultRandom>();
    setObjectName(QStringLiteral("Form1"));
    InstallAccessibleRoles();
    // The settings come next, since the window's size depends on the zoom.
    const StartupSettings stored = settings_.ReadAtStartUp();
    place_ = std::make_unique<WindowPlace>(*this, stored.zoomPercent);
    BuildControls();
    StartUp(std::move(random), stored);
}

Form1::~Form1() = default;

void Form1::BuildControls() {
    setWindowTitle(QtText(caption::kApplication));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    board_ = std::make_unique<BoardControls>(*this);
    attack_ = std::make_unique<AttackControls>(*this, board_->LowestAboveLabels(),
                                               AttackControls::Handlers{
                                                   [this] { Command1Click(); },
                                                   [this] { Command2Click(); },
                                                   [this] { Timer1Timer(); },
                                               });
    board_->RaiseMarks();
    announcer_ = new Announcer(this);
    LayOut();
}

void Form1::LayOut() {
    const WindowZoom& zoom = WindowZoom::Instance();
    const TwipScale& scale = place_->scale();
    setFont(zoom.DefaultFont());
    // The tiles' tooltips too, which Qt draws in a face of their own.
    QToolTip::setFont(zoom.DefaultFont());
    setFixedSize(scale.ToPixelsX(layout::kClientWidth), scale.ToPixelsY(layout::kClientHeight));
    board_->LayOut(scale);
    attack_->LayOut(scale);
    if (session_) {
        ShowState();
    }
}

void Form1::ChangeZoom(ZoomChange change) {
    place_->ChangeZoom(change, [this] { LayOut(); });
}

GameHooks Form1::Hooks() {
    GameHooks hooks;
    hooks.showMessage = [this](const std::string& message) { ShowMessage(message); };
    hooks.keepBestTime = [this](std::int32_t tenths) { return settings_.KeepBestTime(tenths); };
    hooks.reportAttack = [this](const AttackEvent& event) { recorder_->Take(event); };
    hooks.showDailyEnd = [this](const AttackEvent& end) { ShowDailyEnd(end); };
    hooks.setCheckButtonsEnabled = [this](bool enabled) { attack_->SetButtonsEnabled(enabled); };
    hooks.copyText = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    };
    hooks.clipboardText = [] { return QGuiApplication::clipboard()->text().toStdString(); };
    return hooks;
}

void Form1::StartUp(std::unique_ptr<RandomSource> random, const StartupSettings& stored) {
    place_->OpenAt(stored.place);
    // The recorder stores on a thread of its own; the window hears of it on its own thread.
    recorder_ = std::make_unique<records::AttackRecorder>(options_.executable, [this] {
        QMetaObject::invokeMethod(
            this, [this] { emit attackRecorded(); }, Qt::QueuedConnection);
    });
    frmMenu_ = std::make_unique<frmMenu>([this] { ShutDown(); });
    connect(frmMenu_.get(), &frmMenu::startTimeAttackChosen, this, &Form1::mTimeAClick);
    connect(frmMenu_.get(), &frmMenu::startDailyAttackChosen, this, &Form1::mDailyAClick);
    connect(frmMenu_.get(), &frmMenu::recordsChosen, this, &Form1::ShowRecords);
    board_->SetUp(place_->scale());
    session_ = std::make_unique<GameSession>(std::move(random), stored.bestTimeTenths, Hooks(),
                                             options_.firstPuzzle);
    input_ = std::make_unique<BoardInput>(*session_);
    translator_ = new InputTranslator(
        *this, *input_, *board_, *attack_,
        WindowActions{
            options_.beep,
            [this](ZoomChange change) { ChangeZoom(change); },
            [this] { ShowState(); },
            [this](QPoint at, bool byKeyboard) { frmMenu_->Popup(at, byKeyboard); },
            [this]() -> const TwipScale& { return place_->scale(); },
            // Once the key's handler has returned, as the menu's items open their windows.
            [this] { QTimer::singleShot(0, this, [this] { ShowHelp(); }); },
        });
    // The session refuses the player's operations while the menu is open; an item chosen runs
    // once it has closed.
    connect(frmMenu_->mpop(), &QMenu::aboutToShow, this, [this] { session_->SetMenuOpen(true); });
    connect(frmMenu_->mpop(), &QMenu::aboutToHide, this, [this] { session_->SetMenuOpen(false); });
    // The menu's best time, which is the game's own and not the history's.
    records_ = std::make_unique<RecordsWindowLife>(
        *this, *recorder_, [this] { return BestTime(session_->game().attack); });
    ShowState();
}

void Form1::Command1Click() {
    // Refused in the countdown, as a key on the locked tiles is.
    if (session_->Check() == Refusal::TilesLocked) {
        options_.beep();
    }
    ShowState();
}

void Form1::Command2Click() {
    session_->Next();
    ShowState();
}

void Form1::Timer1Timer() {
    session_->Tick(options_.monotonicNow());
    ShowState();
}

void Form1::mTimeAClick() {
    session_->StartAttack(options_.monotonicNow(), options_.today());
    ShowState();
}

void Form1::mDailyAClick() {
    session_->StartDailyAttack(options_.monotonicNow(), options_.today());
    ShowState();
}

void Form1::ShowMessage(const std::string& message) {
    // The board behind the message shows the moment it came; a tile held in a drag lets go of
    // the pointer, so that the box can be clicked.
    ShowState();
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    GameMessageBox box(QString::fromStdString(message), this);
    // Runs an event loop of its own, so Timer1 may tick and call the session again before this
    // returns to the session's operation that sent the message.
    box.exec();
}

void Form1::ShowDailyEnd(const AttackEvent& end) {
    // The attack as the recorder kept it, which the end's event follows at once.
    records::AttackRecord ended = recorder_->lastEnded().value_or(records::AttackRecord{});
    ended.kind = AttackKind::Daily;
    ended.localDate = end.date;
    ended.outcome = end.kind == AttackEventKind::Won ? records::AttackOutcome::Won
                                                     : records::AttackOutcome::TimeUp;
    ended.totalTenths = end.clockTenths;
    // The daily attacks as stored now, read alone through their index; a history that cannot be
    // read leaves the day's result to this attack.
    const std::vector<records::AttackRecord> history =
        recorder_->database().Daily().value_or(std::vector<records::AttackRecord>{});
    const records::DailyEnd told = records::DailyEndOf(history, ended);
    ShowState();
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    GameMessageBox box(QString::fromStdString(told.message), this,
                       QString::fromStdString(told.line));
    box.exec();
}

void Form1::ShowState() {
    const GameView view = session_->View();
    board_->Show(view, input_->View(), place_->scale());
    attack_->Show(view);
    frmMenu_->ShowState(view.attack);
    announcer_->Announce(QString::fromStdString(session_->TakeAnnouncement()));
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    ShutDown();
}

void Form1::ShutDown() {
    // The menu form's own close leads here again, from inside this sequence or after it.
    if (shuttingDown_) {
        return;
    }
    shuttingDown_ = true;
    SavePosition();
    UnloadOtherForms(objectName());
    recorder_->Abandon(RoundToInt32(session_->game().attack.ta));
    options_.endProcess();
}

void Form1::SavePosition() {
    settings_.SaveWindow(place_->Place(), WindowZoom::Instance().percent());
}

records::RecordsDatabase& Form1::recordsDatabase() {
    return recorder_->database();
}

void Form1::ShowRecords() {
    records_->Show([this](RecordsWindow& window) {
        // An attack stored alone is added to the window; anything else reads the history again.
        connect(this, &Form1::attackRecorded, &window, [this, &window] {
            if (const std::optional<records::AttackRecord>& stored = recorder_->storedAlone()) {
                window.AddStored(*stored);
            } else {
                window.Reload();
            }
        });
        connect(&window, &RecordsWindow::zoomRequested, this, &Form1::ChangeZoom);
    });
}

void Form1::ShowHelp() {
    HelpWindow help(*this);
    help.exec();
}

RecordsWindow* Form1::recordsWindow() const {
    return records_->window();
}

}  // namespace corvil
