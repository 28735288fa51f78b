#include "typeinfo/ModelFile.h"
#include "typeinfo/ModelPanel.h"
#include "typeinfo/TypeLibraryOutline.h"
#include "typeinfo/TypeLibraryViewerU.h"

#include "base/vopFileListBox.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QTest>
#include <QTreeWidget>

namespace {

std::string fixture(const std::string& name)
{
    return std::string(TYPELIB_FIXTURES) + name;
}

std::string outlineText(const std::string& file)
{
    typeinfo::Outline outline;
    typeinfo::AppendOutline(*typelib::TypeLibrary::Load(fixture(file)), outline);
    return models::WriteModel(outline);
}

// The dispatch library as the viewer shows it: groups in their fixed order,
// help items only where set, each property once, "Result:" only for values.
const char* const kDispModel = "QuvDisp\r\n"
                               "\t{7B2E3D20-4C5F-4A6B-9D0E-1F2A3B4C5D6E}\r\n"
                               "\tVersion 1.0\r\n"
                               "\tLCID: 1033\r\n"
                               "\tEnum\r\n"
                               "\tDispatch\r\n"
                               "\t\tDocEvents\r\n"
                               "\t\t\t{7B2E3D21-4C5F-4A6B-9D0E-1F2A3B4C5D6E}\r\n"
                               "\t\t\tVersion 0.0\r\n"
                               "\t\t\tHelp string: Events of a document\r\n"
                               "\t\t\tMethods\r\n"
                               "\t\t\t\tSaved\r\n"
                               "\t\t\t\t\tParameters\r\n"
                               "\t\t\t\t\t\tpath: BSTR\r\n"
                               "\t\t\t\tClosing\r\n"
                               "\t\t\t\t\tResult:BOOL\r\n"
                               "\t\t\t\t\tParameters\r\n"
                               "\t\t\t\t\t\treason: long\r\n"
                               "\t\t\tProperties\r\n"
                               "\t\tDoc\r\n"
                               "\t\t\t{7B2E3D22-4C5F-4A6B-9D0E-1F2A3B4C5D6E}\r\n"
                               "\t\t\tVersion 0.0\r\n"
                               "\t\t\tHelp context: 7\r\n"
                               "\t\t\tMethods\r\n"
                               "\t\t\t\tName\r\n"
                               "\t\t\t\t\tResult:BSTR\r\n"
                               "\t\t\t\t\tParameters\r\n"
                               "\t\t\t\t\t\tindex: long\r\n"
                               "\t\t\t\tReset\r\n"
                               "\t\t\t\tInternal\r\n"
                               "\t\t\tProperties\r\n"
                               "\t\t\t\tVisible: BOOL\r\n"
                               "\t\t\t\tTitle: BSTR\r\n"
                               "\t\tHidden\r\n"
                               "\t\t\t{7B2E3D24-4C5F-4A6B-9D0E-1F2A3B4C5D6E}\r\n"
                               "\t\t\tVersion 0.0\r\n"
                               "\t\t\tMethods\r\n"
                               "\t\t\t\tPoke\r\n"
                               "\t\t\tProperties\r\n"
                               "\tInterface\r\n"
                               "\tCoClass\r\n"
                               "\t\tDocument\r\n"
                               "\t\t\t{7B2E3D23-4C5F-4A6B-9D0E-1F2A3B4C5D6E}\r\n"
                               "\t\t\tImplements\r\n"
                               "\t\t\t\tDoc\r\n"
                               "\t\t\t\tDocEvents\r\n"
                               "\tUnknown\r\n";

} // namespace

TEST(TypeLibraryOutline, DispatchLibraryAsAModel)
{
    EXPECT_EQ(outlineText("quvdisp.tlb"), kDispModel);
}

TEST(TypeLibraryOutline, DualAndPlainInterfacesEnumsAndOtherKinds)
{
    const std::string text = outlineText("quvres.dll"); // the same library as quvfix.tlb
    EXPECT_EQ(text, outlineText("quvfix.tlb"));
    for (const char* part :
        { "QuvFix\r\n\t{6A1D2C10-3B4E-4F5A-8C9D-0E1F2A3B4C5D}\r\n\tVersion 2.5\r\n\tLCID: 1033\r\n"
          "\tHelp string: Quorvel reader fixture\r\n\tHelp context: 42\r\n\tHelp file: quvfix.hlp\r\n\tEnum\r\n",
            "\t\t\t\tSeven: 7\r\n\t\t\t\tFull: 255\r\n\t\t\t\tMinus: -1\r\n",
            // a dual interface's method returning a text, and one returning nothing
            "\t\t\t\tJoin\r\n\t\t\t\t\tResult:BSTR\r\n", "\t\t\t\tSecret\r\n\t\t\t\tJoin\r\n",
            // a plain interface's status code
            "\t\t\t\tArea\r\n\t\t\t\t\tResult:[25]\r\n",
            "\t\t\tProperties\r\n\t\t\t\tWidth: long\r\n\t\t\t\tCaption: BSTR\r\n\tInterface\r\n",
            "\t\t\tImplements\r\n\t\t\t\tIPen\r\n\t\t\t\tIShape\r\n",
            "\tUnknown\r\n\t\tUnrecognized type: 1\r\n\t\tUnrecognized type: 6\r\n\t\tUnrecognized type: 2\r\n" })
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(TypeLibraryOutline, TypeNames)
{
    const std::pair<int, const char*> names[] = { { 0, "EMPTY" }, { 2, "int" }, { 3, "long" }, { 8, "BSTR" },
        { 11, "BOOL" }, { 12, "VARIANT" }, { 17, "UI1" }, { 24, "[24]" }, { 26, "[26]" }, { 29, "[29]" } };
    for (const auto& [vt, name] : names)
        EXPECT_EQ(typeinfo::TypeName(vt), name);
}

class TypeLibraryViewer : public testsupport::MainWindowFixture {
protected:
    TypeLibraryViewer() { app.mkdir("models"); }
};

TEST_F(TypeLibraryViewer, OpensALibraryKeepsItOnFailureAndSavesTheModel)
{
    TQuorvelF& w = start();
    TTypeLibraryViewerF& viewer = *w.TypeLibraryViewerF;
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.windowTitle(), "Type Information Viewer");
    w.action("ImportTypeLibrary1")->trigger();
    EXPECT_TRUE(viewer.isVisible());

    dialogs.expectOpenFile(fixture("quvres.dll") + "\\2");
    viewer.findChild<QAction*>("FileOpen1")->trigger();
    EXPECT_EQ(dialogs.lastFileRequest().title, "Open");
    QTreeWidgetItem* root = viewer.treeTI->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), "QuvDisp");
    EXPECT_TRUE(root->isExpanded());
    EXPECT_FALSE(root->child(4)->isExpanded());

    dialogs.expectOpenFile(fixture("quvfix.idl"));
    dialogs.expectError("Error loading type library");
    viewer.findChild<QAction*>("FileOpen1")->trigger();
    EXPECT_EQ(viewer.treeTI->topLevelItem(0)->text(0), "QuvDisp");
    dialogs.expectOpenFile(std::nullopt);
    viewer.findChild<QAction*>("FileOpen1")->trigger();

    dialogs.expectSaveFile(app.file("models/disp.lib"));
    viewer.findChild<QAction*>("SaveModel1")->trigger();
    EXPECT_EQ(dialogs.lastFileRequest().title, "Save Model");
    EXPECT_EQ(app.read("models/disp.txt"), kDispModel);

    viewer.findChild<QAction*>("FileExit1")->trigger();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.treeTI->topLevelItem(0)->text(0), "QuvDisp");
}

TEST_F(TypeLibraryViewer, SavedModelServesTheModelsTab)
{
    TQuorvelF& w = start();
    w.TypeLibraryViewerF->OpenLibrary(fixture("quvdisp.tlb"));
    w.TypeLibraryViewerF->SaveModelTo(app.file("models/QuvDisp.tlb"));
    w.action("Update2")->trigger();
    TvopFileListBox& list = *w.modelPanel->modellist;
    ASSERT_EQ(list.count(), 1);
    list.setCurrentItem(list.item(0));
    emit list.itemDoubleClicked(list.item(0));
    // QuvDisp / Dispatch / Doc / Properties / Visible: BOOL
    QTreeWidgetItem* visible = w.modelPanel->modeltree->topLevelItem(0)->child(4)->child(1)->child(4)->child(0);
    ASSERT_TRUE(visible);
    w.modelPanel->modeltree->setCurrentItem(visible);
    QTest::keyClick(w.modelPanel->modeltree, Qt::Key_Return);
    EXPECT_EQ(w.EditorText(), "Visible: BOOL\r\n");
}
