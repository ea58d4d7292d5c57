// The widget tests need a QApplication; it runs on Qt's offscreen platform unless another
// is chosen.
#include <QApplication>
#include <gtest/gtest.h>

namespace {

class WidgetApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

}  // namespace
