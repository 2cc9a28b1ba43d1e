// The include check of the build (cmake/CheckCoreNoQt.cmake) on small trees
// of its own: the core includes neither Qt nor the layers above it, a core
// folder only the folders below it, and render no widgets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace lmv {
namespace {

struct Case {
  const char* file;     // below the tree: core/... or render/...
  const char* include;  // the one line it holds
  bool accepted;
};

TEST(Layering, TheIncludeCheckRefusesEveryUpwardInclude) {
  const Case cases[] = {
      {"core/record/graph.h", "#include \"draw/drawing.h\"", true},
      {"core/draw/drawing.h", "#include <vector>", true},
      {"render/painter.h", "#include <QPainter>", true},
      {"render/painter.h", "#include \"draw/drawing.h\"", true},
      {"core/draw/drawing.h", "#include \"record/graph.h\"", false},
      {"core/draw/drawing.h", "#include \"ui/ui_host.h\"", false},
      {"core/draw/drawing.h", "#include \"render/fonts.h\"", false},
      {"core/record/graph.h", "#include \"gui/dialog_units.h\"", false},
      {"core/base/paths.h", "#include <QString>", false},
      {"render/painter.h", "#include <QWidget>", false},
      {"render/painter.h", "#include <QtWidgets/QLabel>", false},
      {"render/painter.h", "#include \"record/graph_page_widget.h\"", false},
  };
  for (const Case& c : cases) {
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString path = tree.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QDir().mkpath(tree.filePath(QStringLiteral("core")));
    QDir().mkpath(tree.filePath(QStringLiteral("render")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(c.include) + "\n");
    file.close();
    QProcess cmake;
    cmake.start(QStringLiteral(LMV_CMAKE_COMMAND),
                {QStringLiteral("-DCORE_DIR=") + tree.filePath(QStringLiteral("core")),
                 QStringLiteral("-DRENDER_DIR=") + tree.filePath(QStringLiteral("render")), QStringLiteral("-P"),
                 QStringLiteral(LMV_SOURCE_DIR "/cmake/CheckCoreNoQt.cmake")});
    ASSERT_TRUE(cmake.waitForFinished(60000));
    EXPECT_EQ(cmake.exitCode() == 0, c.accepted)
        << c.file << ": " << c.include << "\n" << cmake.readAllStandardError().toStdString();
  }
}

}  // namespace
}  // namespace lmv
