#include "app/form1.h"

#include "app/accessible_roles.h"
#include "app/announcer.h"
#include "app/controls.h"
#include "app/filter_bar.h"
#include "app/find_bar.h"
#include "app/game_keeper.h"
#include "app/help_texts.h"
#include "app/load_progress.h"
#include "app/rack_accessible.h"
#include "app/result_order_menu.h"
#include "app/resume_bar.h"
#include "app/screen_fit.h"
#include "app/seams.h"
#include "app/string_grid.h"
#include "build_settings.h"
#include "game/letters.h"
#include "game/random.h"
#include "game/tile_pool.h"
#include "words/word_list_loader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <system_error>
#include <utility>
#include <vector>

namespace lexitile {
namespace {

constexpr int DesignLinkHeight = 23;
constexpr int DesignPanelHeight = DesignClientHeight - DesignLinkHeight;
// The general help's place in the panel's design; when the panel grows, the help keeps the
// distances from these edges to the panel's right and bottom edges.
constexpr int HelpLeft = 10, HelpTop = 32, HelpRight = 329, HelpBottom = 706;

// Colours are stored as numbers with red in the low byte, then green, then blue.
QColor colourFromNumber(int number) {
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

QFont arial(qreal points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A control whose background the design fixes gets a fixed dark text too, so that a dark
// desktop theme, which lightens the text, cannot leave it unreadable.
void setFixedColours(QWidget* widget, QPalette::ColorRole backgroundRole, const QColor& background,
                     QPalette::ColorRole textRole, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(backgroundRole, background);
    palette.setColor(textRole, text);
    widget->setPalette(palette);
}

constexpr int HelpColour = 16446663;        // (199, 244, 250)
constexpr int GeneralColour = 12385525;     // (245, 252, 188)
constexpr int PanelColour = 4431301;        // (197, 157, 67)
const QColor LinkBackground(240, 240, 240); // the classic button face

// What a screen reader says for a rack cell: the tile and its value, or an empty slot.
QString describeRackCell(const QString& cellText, GridCell /*cell*/) {
    const QChar c = cellText.isEmpty() ? QChar() : cellText.at(0);
    if (c == QLatin1Char(' '))
        return QStringLiteral("blank, 0 points");
    if (!IsTileChar(c))
        return QStringLiteral("empty");
    const int value = LetterValue(c);
    return QStringLiteral("%1, %2 %3")
        .arg(c)
        .arg(value)
        .arg(value == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

// The pool is face down: a cell tells only where it stands and whether a tile is still
// there.
QString describePoolCell(const QString& cellText, GridCell cell) {
    return QStringLiteral("Row %1, column %2, %3")
        .arg(cell.row + 1)
        .arg(cell.col + 1)
        .arg(!cellText.isEmpty() && IsTileChar(cellText.at(0)) ? QStringLiteral("tile")
                                                               : QStringLiteral("taken"));
}

} // namespace

TForm1::TForm1(const QString& wordListPath, QWidget* parent)
    : QMainWindow(parent),
      m_game(GameSeams{[] { return seams().currentDateTime(); }, RandomBelow}) {
    m_wordListPath = wordListPath;
    startLoadingWordList();
    fitToScreen(QGuiApplication::primaryScreen());
    buildControls();
    applyHelpTexts();
    nameControls();
    connectHandlers();
    orderTabs();
    // Finding and ordering are the player's own view of the list: not while the turn is
    // handed on.
    const auto takesInput = [this] { return m_game.takesInput(); };
    m_findBar = new FindBar(m_resultBox);
    m_findBar->setGate(takesInput);
    connect(m_findBar, &FindBar::told, this, &TForm1::announce);
    m_resultOrder = new ResultOrderMenu(m_resultBox);
    m_resultOrder->setGate(takesInput);
    connect(m_resultOrder, &ResultOrderMenu::told, this, &TForm1::announce);
    m_filterBar = new FilterBar(m_resultBox, m_findBar);
    m_filterBar->setGate(takesInput);
    connectFilterBar();
    m_keeper = new GameKeeper(KeptGamePath(), this);
    connectKeeper();
    FormCreate();
}

void TForm1::startLoadingWordList() {
    // The list is read and its index mapped or built while the controls are made, which
    // takes about as long; FormCreate waits for it. The load touches no widget: it only
    // tells how far it has come, which FormCreate shows.
    const auto load = [this] {
        WordIndexOptions options;
        options.progress = [this](double done) { m_loadDone.store(done); };
        options.keepLater = true;
        return LoadWordIndex(m_wordListPath, options);
    };
    try {
        m_pendingLoad = std::async(std::launch::async, load);
    } catch (const std::system_error&) {
        m_pendingLoad = std::async(std::launch::deferred, load); // no thread to be had
    }
}

WordIndexLoad TForm1::finishLoadingWordList() {
    LoadProgressWindow progress(m_wordListPath);
    const ProgressReport show = progress.report();
    // A load deferred for want of a thread runs in get(), below.
    const auto ready = [this] {
        return m_pendingLoad.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
    };
    if (!ready()) {
        // The wait runs an event loop of its own, so that a screen reader's questions about
        // the progress window are answered as they come, not between polls; input waits.
        QEventLoop waiting;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &waiting, [&] {
            if (ready())
                waiting.quit();
            else
                show(m_loadDone.load());
        });
        poll.start();
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    }
    WordIndexLoad load = m_pendingLoad.get();
    m_loadWasShown = load.ok && progress.window() != nullptr;
    // A new index is written to the cache folder while the window shows; the window
    // waits for the write only as it closes.
    const std::function<void()> keep = std::exchange(load.keep, [] {});
    try {
        m_keeping = std::async(std::launch::async, keep);
    } catch (const std::system_error&) {
        keep(); // no thread to be had
    }
    return load;
}

TForm1::~TForm1() {
    // The controls are taken down after the game, and the rack box reports a key still held
    // when it loses the focus on the way: none of it may reach a handler.
    if (m_rackBox != nullptr)
        m_rackBox->disconnect(this);
    m_game.disconnect(this);
}

int TForm1::scaled(int designPixels) const {
    return qRound(designPixels * m_scale);
}

qreal TForm1::fontPoints(int designPoints) const {
    if (m_fit >= 1.0)
        return designPoints;
    // Measured once a size: the rack grid asks again at every paint.
    if (const auto known = m_fontPoints.find(designPoints); known != m_fontPoints.end())
        return known->second;
    // Text does not shrink in proportion with its point size: glyphs and lines snap to
    // whole pixels. The size taken is the largest whose lines are no taller and no wider
    // than the design's shrunk by the same factor, so the help texts keep their line
    // breaks and fit their boxes.
    const QString sample = QStringLiteral("Here's a Lexitile \"helper\" program to search");
    const QFontMetricsF design(arial(designPoints));
    const qreal height = design.lineSpacing() * m_fit;
    const qreal width = design.horizontalAdvance(sample) * m_fit;
    qreal points = designPoints * m_fit;
    for (; points > 1; points -= 0.125) {
        const QFontMetricsF shrunk(arial(points));
        if (shrunk.lineSpacing() <= height && shrunk.horizontalAdvance(sample) <= width)
            break;
    }
    m_fontPoints.emplace(designPoints, points);
    return points;
}

QString TForm1::linkCaption() {
    return QStringLiteral(LEXITILE_LINK_CAPTION);
}

QUrl TForm1::linkUrl() {
    const QString configured = QStringLiteral(LEXITILE_LINK_URL);
    if (!configured.isEmpty())
        return QUrl(configured);
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/guide.html"));
}

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("Lexitile Search V2.0"));

    auto* client = new QWidget(this);
    setCentralWidget(client);
    client->installEventFilter(this);

    auto memo = [](QWidget* parentWidget, int colour) {
        auto* box = new TMemo(parentWidget);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->document()->setDocumentMargin(2);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (colour)
            setFixedColours(box, QPalette::Base, colourFromNumber(colour), QPalette::Text,
                            Qt::black);
        return box;
    };

    m_panel = new QWidget(client);
    m_panel->setAutoFillBackground(true);
    // The panel's black text reaches every label, group title and radio button on it.
    setFixedColours(m_panel, QPalette::Window, colourFromNumber(PanelColour), QPalette::WindowText,
                    Qt::black);
    m_panel->installEventFilter(this);

    m_linkLine = new TLinkLabel(client);
    ExposeAsLink(m_linkLine); // before anything asks for its accessible interface
    m_linkLine->setAlignment(Qt::AlignCenter);
    // Blue on the button face the design was drawn on, whatever the theme's window colour.
    m_linkLine->setAutoFillBackground(true);
    setFixedColours(m_linkLine, QPalette::Window, LinkBackground, QPalette::WindowText, Qt::blue);
    m_linkLine->setText(linkCaption());

    // Column 1: the general help, the one control that stretches with the window.
    m_generalHelp = memo(m_panel, GeneralColour);

    // Column 4: the search button and the result list.
    m_searchButton = new QPushButton(QStringLiteral("Search for words"), m_panel);
    m_resultBox = memo(m_panel, 0);
    m_resultBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Column 2: the player controls.
    m_playerControls = new QGroupBox(QStringLiteral("Player Controls"), m_panel);
    m_nextPlayerButton = new QRadioButton(QStringLiteral("Select next player"), m_playerControls);
    m_nextPlayerButton->setChecked(true);
    for (int player = 0; player < MaxPlayers; ++player)
        m_playerButtons[static_cast<std::size_t>(player)] =
            new QRadioButton(QStringLiteral("Player %1").arg(player + 1), m_playerControls);
    m_clockLabel = new QLabel(QStringLiteral("Label1"), m_playerControls);
    m_playerHelp = memo(m_playerControls, HelpColour);

    InstallRackAccessible(); // before the box's interface is first asked for
    m_rackBox = new TRackEdit(m_playerControls);
    m_rackBox->setText(QStringLiteral("......."));
    m_rackGrid = new TStringGrid(7, 1, m_playerControls);

    m_waitBox = new QGroupBox(QStringLiteral("Please wait"), m_playerControls);
    m_waitBox->setAutoFillBackground(true);
    m_waitBox->hide();
    m_waitBar = new QProgressBar(m_waitBox);
    m_waitBar->setRange(0, 10);
    m_waitBar->setValue(10);
    m_waitBar->setTextVisible(false);

    // Column 3: the search keys with their help, the tile pool and the reset button.
    m_keyGroup = new QGroupBox(QStringLiteral("Intersecting letter choices"), m_panel);
    m_keyHelp = memo(m_keyGroup, HelpColour);
    m_keyBox = memo(m_keyGroup, 0);
    m_keyBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_keyBox->setPlainText(QStringLiteral("2F3\n0T7\n000"));

    m_poolGrid = new TStringGrid(10, 10, m_panel);
    m_poolGrid->setKeyboardCells(true);
    m_resetButton = new QPushButton(QStringLiteral("Reset the board"), m_panel);
    m_resultsHelp = memo(m_panel, HelpColour);

    // The player count, its four items side by side.
    m_playerCountBox = new TRadioSetBox(QStringLiteral("Number of players"), m_panel);
    m_playerCountItems = new QButtonGroup(m_playerCountBox);
    m_playerCountItems->setExclusive(true);
    for (int item = 0; item < 4; ++item)
        m_playerCountItems->addButton(new QRadioButton(QString::number(item + 1), m_playerCountBox),
                                      item);

    // Across the top of the panel, above every column: the game kept from the last time.
    m_resumeBar = new ResumeBar(m_panel);

    m_announcer = new TAnnouncer(this);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    // A coarse timer may tick up to a twentieth early or late; the clock reads the time
    // anyway, but ticks close to the whole seconds keep its steps even.
    m_clockTimer->setTimerType(Qt::PreciseTimer);

    m_resultBox->setPlainText(QStringLiteral("Search results \ndisplay here."));

    // Controls created later are drawn over earlier ones; the general help grows beneath them.
    m_generalHelp->lower();

    placeControls();
    sizeToDesign();
    if (screen())
        move(PlaceOnArea(size(), m_frameAllowance, screen()->availableGeometry()));
}

void TForm1::placeControls() {
    const auto place = [this](QWidget* widget, int x, int y, int w, int h) {
        widget->setGeometry(scaled(x), scaled(y), scaled(w), scaled(h));
    };
    const auto fontOf = [this](QWidget* widget, int points, bool bold = false) {
        widget->setFont(arial(fontPoints(points), bold));
    };
    setFont(arial(fontPoints(12)));

    QFont linkFont = arial(fontPoints(10), true);
    linkFont.setUnderline(true);
    m_linkLine->setFont(linkFont);

    fontOf(m_generalHelp, 10);
    place(m_generalHelp, HelpLeft, HelpTop, HelpRight - HelpLeft, HelpBottom - HelpTop);

    fontOf(m_searchButton, 10, true);
    place(m_searchButton, 976, 64, 153, 33);
    fontOf(m_resultBox, 10);
    place(m_resultBox, 976, 104, 153, 345);

    fontOf(m_playerControls, 12);
    place(m_playerControls, 344, 120, 273, 601);
    place(m_nextPlayerButton, 16, 30, 240, 28);
    for (int player = 0; player < MaxPlayers; ++player)
        place(m_playerButtons[static_cast<std::size_t>(player)], 16, 58 + 28 * player, 240, 28);
    place(m_clockLabel, 16, 172, 240, 28);
    fontOf(m_playerHelp, 10);
    place(m_playerHelp, 8, 204, 257, 296);

    QFont rackFont(QStringLiteral("Courier New"));
    rackFont.setStyleHint(QFont::Monospace);
    rackFont.setPointSizeF(fontPoints(14));
    rackFont.setBold(true);
    m_rackBox->setFont(rackFont);
    place(m_rackBox, 48, 508, 177, 35);
    m_rackGrid->setCellSize(scaled(36), scaled(36));
    m_rackGrid->move(scaled(137) - m_rackGrid->width() / 2, scaled(551));

    place(m_waitBox, 8, 24, 257, 146);
    place(m_waitBar, 16, 70, 225, 24);

    fontOf(m_keyGroup, 12);
    place(m_keyGroup, 640, 32, 313, 417);
    fontOf(m_keyHelp, 10);
    place(m_keyHelp, 4, 28, 305, 236);
    fontOf(m_keyBox, 12);
    place(m_keyBox, 16, 272, 89, 137);

    m_poolGrid->setCellSize(scaled(20), scaled(20));
    m_poolGrid->move(scaled(640), scaled(464));
    place(m_resetButton, 640, 686, 214, 35);
    fontOf(m_resultsHelp, 10);
    place(m_resultsHelp, 872, 464, 257, 242);

    place(m_playerCountBox, 344, 32, 273, 73);
    for (QAbstractButton* item : m_playerCountItems->buttons())
        place(item, 12 + m_playerCountItems->id(item) * 64, 32, 60, 28);
    fontOf(m_resumeBar, 10);
    place(m_resumeBar, 10, 1, 1119, 30);
    layoutPanel(); // the general help, as the panel stands
}

void TForm1::nameControls() {
    struct Naming {
        QWidget* control;
        const char* name;
        const char* description;
    };
    const Naming namings[] = {
        {m_linkLine, "", "Opens the user guide"}, // named by its caption
        {m_panel, "Lexitile Search", ""},
        {m_generalHelp, "General help", ""},
        {m_searchButton, "Search for words",
         "Lists the words the rack can form for each search key"},
        {m_resultBox, "Search results",
         "Click a word, or move to its line and press Enter, to take its tiles off the rack"},
        {m_playerControls, "Player Controls", ""},
        {m_clockLabel, "Turn clock", "Time left in this turn"},
        {m_playerButtons[0], "Player 1", ""},
        {m_playerButtons[1], "Player 2", ""},
        {m_playerButtons[2], "Player 3", ""},
        {m_playerButtons[3], "Player 4", ""},
        {m_nextPlayerButton, "Select next player", "Hides the rack and hands the turn on"},
        {m_rackBox, "Rack", ""}, // described with its tiles: describeRack
        {m_playerHelp, "Player help", ""},
        {m_rackGrid, "Rack tiles", "Your tiles with their values"},
        {m_waitBox, "Please wait", "The turn is being handed on"},
        {m_waitBar, "Hand-over progress", ""},
        {m_keyGroup, "Intersecting letter choices", ""},
        {m_keyBox, "Search keys", "One key per line, such as 2F3, or 000 for an opening word"},
        {m_keyHelp, "Search key help", ""},
        {m_poolGrid, "Tile pool",
         "Face-down tiles: click one, or move to it with the arrow keys and press Space, to "
         "take it into the rack"},
        {m_resetButton, "Reset the board", "Deals a fresh pool and empties every rack"},
        {m_resultsHelp, "Results help", ""},
        {m_playerCountBox, "Number of players", ""},
    };
    for (const Naming& naming : namings) {
        naming.control->setAccessibleName(QString::fromUtf8(naming.name));
        naming.control->setAccessibleDescription(QString::fromUtf8(naming.description));
    }
    for (QAbstractButton* item : m_playerCountItems->buttons())
        item->setAccessibleName(item->text() + (item->text() == QLatin1String("1")
                                                    ? QStringLiteral(" player")
                                                    : QStringLiteral(" players")));
    m_rackGrid->setCellDescriber(describeRackCell);
    m_poolGrid->setCellDescriber(describePoolCell);
}

void TForm1::applyHelpTexts() {
    m_generalHelp->setPlainText(MemoText(GeneralHelpLines()));
    m_playerHelp->setPlainText(MemoText(PlayerHelpLines()));
    m_keyHelp->setPlainText(MemoText(SearchKeyHelpLines()));
    m_resultsHelp->setPlainText(MemoText(ResultsHelpLines()));
}

void TForm1::connectHandlers() {
    // The window draws the game again after every operation, refused ones too.
    connect(&m_game, &Game::changed, this, &TForm1::showGame);

    connect(m_linkLine, &TLinkLabel::clicked, this, &TForm1::StaticText1Click);
    connect(m_searchButton, &QPushButton::clicked, this, &TForm1::SearchBtnClick);
    // Return on a word line plays it as a click on that line does.
    m_resultBox->setReturnActivates(true);
    m_resultBox->viewport()->installEventFilter(this);
    connect(m_resultBox, &TMemo::clicked, this, [this] {
        if (pressedThisTurn(m_resultBox->viewport()))
            Memo2Click();
    });
    connect(m_resultBox, &TMemo::activated, this, &TForm1::Memo2Click);
    m_keyBox->setKeyPressFilter([this](QChar typed) { return Memo3KeyPress(typed); });
    connect(m_resetButton, &QPushButton::clicked, this, &TForm1::ResetBtnClick);

    connect(m_rackBox, &TRackEdit::keyReleased, this, &TForm1::MyLettersKeyUp);
    connect(
        m_rackBox, &TRackEdit::edited, this,
        [this](const QString& /*accepted*/, const RackText& edited) { MyLettersChange(edited); });
    connect(m_rackBox, &TRackEdit::doubleClicked, this, &TForm1::MyLettersDblClick);

    m_rackGrid->setDrawCellHandler([this](QPainter& canvas, int col, int row, const QRect& rect) {
        MyGridDrawCell(canvas, col, row, rect);
    });
    m_poolGrid->setDrawCellHandler([this](QPainter& canvas, int col, int row, const QRect& rect) {
        TileGridDrawCell(canvas, col, row, rect);
    });
    m_poolGrid->installEventFilter(this);
    connect(m_poolGrid, &TStringGrid::mouseReleased, this, &TForm1::TileGridMouseUp);
    connect(m_poolGrid, &TStringGrid::cellActivated, this, &TForm1::TileGridCellActivated);

    // A player's button checked by the player asks for that player; the window checks the
    // buttons itself, as the game says, without asking again.
    const auto onChecked = [this](QRadioButton* button, int player) {
        connect(button, &QRadioButton::toggled, this, [this, player](bool checked) {
            if (checked)
                RadioButtonClick(player);
        });
    };
    onChecked(m_nextPlayerButton, -1);
    for (int player = 0; player < MaxPlayers; ++player)
        onChecked(m_playerButtons[static_cast<std::size_t>(player)], player);
    connect(m_playerCountItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            NbrPlayersGrpClick();
    });
    connect(m_clockTimer, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connectSpokenKeys();
}

void TForm1::orderTabs() {
    // Reading order: column by column, each from the top down. Of a set of radio buttons
    // Tab reaches the checked one, and the arrow keys move among them.
    const QList<QAbstractButton*> countItems = m_playerCountItems->buttons();
    QList<QWidget*> order{m_resumeBar->resumeButton()};
    order << m_resumeBar->closeButton() << m_generalHelp;
    for (QAbstractButton* item : countItems)
        order.append(item);
    order << m_nextPlayerButton << m_playerButtons[0] << m_playerButtons[1] << m_playerButtons[2]
          << m_playerButtons[3] << m_playerHelp << m_rackBox << m_keyHelp << m_keyBox << m_poolGrid
          << m_resetButton << m_searchButton << m_resultBox << m_resultsHelp << m_linkLine;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (QAbstractButton* radio : countItems + playerRadios()) {
        radio->installEventFilter(this);
        connect(radio, &QAbstractButton::toggled, this,
                [this, radio] { updateRadioTabStop(radio); });
    }
    updateRadioTabStop(countItems.constFirst());
    updateRadioTabStop(m_nextPlayerButton);
}

QList<QAbstractButton*> TForm1::playerRadios() const {
    QList<QAbstractButton*> radios{m_nextPlayerButton};
    for (QRadioButton* button : m_playerButtons)
        radios.append(button);
    return radios;
}

QList<QAbstractButton*> TForm1::radioSetOf(QObject* button) const {
    const QList<QAbstractButton*> countItems = m_playerCountItems->buttons();
    if (countItems.contains(button))
        return countItems;
    const QList<QAbstractButton*> players = playerRadios();
    return players.contains(button) ? players : QList<QAbstractButton*>{};
}

QAbstractButton* TForm1::checkedRadioBeside(QObject* button) const {
    for (QAbstractButton* radio : radioSetOf(button))
        if (radio->isChecked())
            return radio;
    return nullptr;
}

void TForm1::updateRadioTabStop(QObject* button) {
    // Tab enters a set of radio buttons at its checked button, wherever that stands: the
    // others take the focus by click and arrow keys only. The focus is never moved on after
    // it came, for a screen reader names the control the focus came to first.
    const QList<QAbstractButton*> set = radioSetOf(button);
    QAbstractButton* stop = checkedRadioBeside(button);
    if (!stop || !stop->isEnabled()) {
        const auto enabled = std::find_if(set.begin(), set.end(),
                                          [](const QAbstractButton* b) { return b->isEnabled(); });
        stop = enabled == set.end() ? nullptr : *enabled;
    }
    for (QAbstractButton* radio : set)
        radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TForm1::moveAmongRadios(QObject* button, int key) {
    const QList<QAbstractButton*> set = radioSetOf(button);
    const int step = key == Qt::Key_Up || key == Qt::Key_Left      ? -1
                     : key == Qt::Key_Down || key == Qt::Key_Right ? 1
                                                                   : 0;
    if (set.isEmpty() || step == 0)
        return false;
    for (qsizetype i = set.indexOf(button) + step; i >= 0 && i < set.size(); i += step) {
        if (set[i]->isEnabled()) {
            set[i]->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return true;
}

void TForm1::layoutClient(QSize clientSize) {
    const int linkHeight = scaled(DesignLinkHeight);
    m_panel->setGeometry(0, 0, clientSize.width(), qMax(0, clientSize.height() - linkHeight));
    m_linkLine->setGeometry(0, clientSize.height() - linkHeight, clientSize.width(), linkHeight);
}

void TForm1::layoutPanel() {
    // The general help is anchored to all four sides of the panel: it keeps its distances to them.
    const int right = m_panel->width() - scaled(DesignClientWidth - HelpRight);
    const int bottom = m_panel->height() - scaled(DesignPanelHeight - HelpBottom);
    const int left = scaled(HelpLeft);
    const int top = scaled(HelpTop);
    m_generalHelp->setGeometry(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && (watched == m_poolGrid || watched == m_resultBox->viewport()))
        notePress(watched);
    // The arrow keys move the focus among radio buttons without checking them: checking a
    // player's button shows that player's rack, and checking a count resets the board, so
    // only Space (or a click) checks one.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (moveAmongRadios(watched, key->key()))
                return true;
        }
    }
    if (event->type() == QEvent::EnabledChange && !radioSetOf(watched).isEmpty())
        updateRadioTabStop(watched);
    if (event->type() == QEvent::Resize) {
        if (watched == centralWidget())
            layoutClient(centralWidget()->size());
        else if (watched == m_panel)
            layoutPanel();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Show)
        watchScreens();
    if (event->type() == QEvent::WindowActivate && !m_activatedOnce && !m_startupAborted) {
        m_activatedOnce = true;
        // Framed by now, where a window manager frames it: fitted again with the real frame.
        m_frameKnown = true;
        refitToScreen();
        FormActivate();
        // Under a window manager that frames the window as it maps it (seen with metacity,
        // no compositor), the top rows of the window stayed black until it was first moved:
        // that part's first paint never reached the screen. A move by one pixel and back,
        // once the window is up, has it painted whole.
        QTimer::singleShot(0, this, [this] {
            const QPoint placed = pos();
            move(placed + QPoint(1, 0));
            move(placed);
        });
    }
    return handled;
}

void TForm1::FormCreate() {
    SeedProgramRandom(seams().randomSeed());

    WordIndexLoad load = finishLoadingWordList();
    if (!load.ok)
        seams().showMessage(this, load.errorText, BoxIcon::Error);
    // A player who started the window from a menu sees no standard error: entries of the
    // list that no rack can form are told here too, at every start while the list holds them.
    else if (const std::int64_t setAside = load.index.summary().setAside; setAside > 0)
        seams().showMessage(this, SetAsideSentence(m_wordListPath, setAside) + u'.',
                            BoxIcon::Warning);
    // A list that could not be read leaves the game playable with an empty list: every
    // search then finds nothing.
    m_words = std::move(load.index);

    if (m_game.tileTotal() != TileSetSize) {
        seams().showMessage(this, QString::fromLatin1(TileCountErrorMessage), BoxIcon::None);
        m_startupAborted = true;
        return;
    }

    // Two players on a fresh board, told to no one: the window is not up yet.
    m_game.reset();
    m_game.setPlayerCount(2);
    m_game.reset();
    // The clock has not been started: it is stopped, its label hidden.
    offerKeptGame();
}

void TForm1::FormActivate() {
    if (!m_game.firstActivation())
        return;
    // The game as it starts, which is not kept over the last one until it changes.
    m_freshGame = gameToKeep();
    focusRack();
    // A start slow enough to show the load's progress is told to have ended.
    if (m_loadWasShown)
        announceLoaded();
    if (m_resumeBar->offering())
        announce(m_resumeBar->text() + QStringLiteral(" Alt+R resumes it."));
}

void TForm1::StaticText1Click() {
    seams().openUrl(linkUrl());
}

void TForm1::ResetBtnClick() {
    if (m_game.reset()) // the result list goes with the player shown before
        announceNewGame();
}

// ---- drawing the game ----

void TForm1::showGame() {
    const GamePhase phase = m_game.phase();
    const bool handingOver = phase == GamePhase::HandOver;
    const bool wasHandingOver = m_shownPhase == GamePhase::HandOver;
    // What the player saw goes before the wait switches the controls off: the bars it
    // closes are then left alone.
    if (m_game.turn() != m_shownTurn) {
        m_shownTurn = m_game.turn();
        forgetPlayerView();
    }
    if (handingOver && !wasHandingOver)
        holdInputDuringHandOver(true);

    showRackText(m_game.rackBoxText());
    describeRack();
    const auto& rackCells = m_game.rackCells();
    for (int col = 0; col < RackSize; ++col)
        m_rackGrid->setCell(col, 0, rackCells[static_cast<std::size_t>(col)]);
    const PoolCells& pool = m_game.pool();
    for (int col = 0; col < PoolColumns; ++col)
        for (int row = 0; row < PoolRows; ++row)
            m_poolGrid->setCell(col, row, pool[static_cast<std::size_t>(PoolPosition(col, row))]);
    m_waitBox->setVisible(handingOver);
    m_waitBar->setValue(m_game.waitBar());
    showClock();

    m_shownPhase = phase;
    if (wasHandingOver && !handingOver)
        holdInputDuringHandOver(false);
    showPlayerButtons();
    keepGame();
}

void TForm1::showPlayerButtons() {
    const QSignalBlocker quietCount(m_playerCountItems);
    if (m_game.playerCount() > 0) {
        QAbstractButton* item = m_playerCountItems->button(m_game.playerCount() - 1);
        const QSignalBlocker quiet(item);
        item->setChecked(true);
    }
    QRadioButton* checked = m_game.phase() == GamePhase::Turn
                                ? m_playerButtons[static_cast<std::size_t>(m_game.currentPlayer())]
                                : m_nextPlayerButton;
    if (!checked->isChecked()) {
        std::vector<std::unique_ptr<QSignalBlocker>> quiet;
        for (QAbstractButton* radio : playerRadios())
            quiet.push_back(std::make_unique<QSignalBlocker>(radio));
        checked->setChecked(true);
    }
    // During the wait every control is off; the count's buttons come back with the rest.
    if (m_heldControls.isEmpty()) {
        for (int player = 1; player < MaxPlayers; ++player)
            m_playerButtons[static_cast<std::size_t>(player)]->setEnabled(
                m_game.playerInPlay(player));
    }
    updateRadioTabStop(m_nextPlayerButton);
    updateRadioTabStop(m_playerCountItems->buttons().constFirst());
}

void TForm1::showClock() {
    const TurnClock& clock = m_game.clock();
    m_clockLabel->setText(clock.text);
    m_clockLabel->setAccessibleName(QStringLiteral("Turn clock ") + clock.text);
    m_clockLabel->setVisible(clock.shown);
    if (!clock.running) {
        m_clockTimer->stop();
    } else if (clock.starts != m_shownClockStarts || !m_clockTimer->isActive()) {
        m_clockTimer->start(); // a clock started afresh ticks from its new start
    }
    m_shownClockStarts = clock.starts;
}

void TForm1::forgetPlayerView() {
    // The focus leaves a bar before it closes, not to hop on to the next control, which a
    // screen reader would read out: the switch or the wait that follows places it.
    if (QWidget* focused = focusWidget();
        focused && (m_findBar->isAncestorOf(focused) || m_filterBar->isAncestorOf(focused)))
        focused->clearFocus();
    m_resultOrder->forgetList();
    m_resultBox->clear();
    m_resultBox->document()->clearUndoRedoStacks();
    m_findBar->forget();
    m_filterBar->forget();
    m_rackBox->forgetPressedKey();
}

void TForm1::connectFilterBar() {
    m_filterTold = new QTimer(this);
    m_filterTold->setSingleShot(true);
    m_filterTold->setInterval(400);
    connect(m_filterTold, &QTimer::timeout, this, [this] {
        if (m_filterBar->isVisible())
            announce(m_filterBar->status());
    });
    connect(m_filterBar, &FilterBar::filterChanged, this, [this](const ResultFilter& filter) {
        m_resultOrder->setFilter(filter);
        m_filterTold->start(); // once typing pauses, not at every key
    });
    connect(m_resultOrder, &ResultOrderMenu::listShown, m_filterBar, &FilterBar::tellCounts);
    connect(m_filterBar, &FilterBar::opened, this, [this] {
        m_resultOrder->tellShown();
        m_filterTold->start();
    });
}

void TForm1::notePress(QObject* control) {
    m_pressedControl = control;
    m_pressTurn = m_game.turn();
}

bool TForm1::pressedThisTurn(QObject* control) const {
    return m_pressedControl == control && m_pressTurn == m_game.turn() && m_game.takesInput();
}

} // namespace lexitile
