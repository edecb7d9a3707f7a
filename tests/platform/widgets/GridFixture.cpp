/*
 * Sets up and tears down the grid, data source and in-memory dataset for the widget tests, and
 * supplies their rows, columns and cell positions. Errors passed to the application's handler are
 * collected in one shared list, which SetUp empties and TearDown requires to be empty.
 */
#include "tests/platform/widgets/GridFixture.h"

#include <QTest>

#include "platform/widgets/EventGuard.h"

std::vector<std::string> &ReportedErrors() {
    // Being local to the function, the list is constructed on first use, whatever the order of
    // static initialization.
    static std::vector<std::string> errors;
    return errors;
}

namespace {

// Handler errors must be seen by the tests, never shown in a modal box that would hang them.
class ErrorCapture : public ::testing::Environment {
public:
    void SetUp() override {
        SetApplicationErrorHandler(
            [](const std::string &message) { ReportedErrors().push_back(message); });
    }
};

// The initializer registers the environment before the tests run; GoogleTest owns and deletes it.
const auto *const g_errorCapture = ::testing::AddGlobalTestEnvironment(new ErrorCapture);

}  // namespace

void GridFixture::SetUp() {
    ReportedErrors().clear();
    dataSet.setFields(
        {{"id", ftInteger}, {"name", ftWideString}, {"code", ftWideString}, {"flag", ftBoolean}});
    source.setDataSet(&dataSet);
    grid = std::make_unique<TDBGridEh>();
    grid->setDataSource(&source);
}

void GridFixture::TearDown() {
    // The grid goes first, while its source and dataset still exist, and errors raised by its
    // destruction still count.
    grid.reset();
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(ReportedErrors().empty()) << ReportedErrors().front();
}

void GridFixture::open(int rows) {
    static const char *const codes[] = {"A", "B", "C"};
    for (int id = 1; id <= rows; ++id) {
        dataSet.appendRow({Variant(id), Variant("name" + std::to_string(id)),
                           Variant(codes[id % 3]),
                           id % 5 == 0 ? Variant::null() : Variant(id % 2 == 1)});
    }
    dataSet.Open();
}

void GridFixture::addColumns(const std::vector<std::string> &fields, int width) {
    for (const std::string &field : fields) {
        TColumnEh *column = grid->Columns().Add();
        column->setFieldName(field);
        column->Title().setCaption(QString::fromStdString(field));
        column->setWidth(width);
    }
}

void GridFixture::show(int width, int height) {
    grid->resize(width, height);
    grid->show();
    // A fatal failure here returns from show() only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
}

QPoint GridFixture::cellCenter(int gridCol, int gridRow) const {
    return grid->CellRect(gridCol, gridRow).center();
}
