// The engine instance and its managers: images, views, the active view, the
// animation tick and the information handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "VTOAPIInstance.h"
#include "VTOAnimationTimer.h"
#include "VTOImage.h"
#include "VTONavigationHandler.h"
#include "VTORenderContext.h"
#include "VTOProperties.h"
#include "VTOView.h"

namespace {

// ---------------------------------------------------------------------------
// Instance

TEST(APIInstance, InitCreatesTheManagersOnceAndASecondInitKeepsThem) {
    // Before Init there is no data manager, and the app name is already set.
    VTDArireAPIInstance instance(1);
    EXPECT_EQ(instance.GetDataManager(), nullptr);
    EXPECT_STREQ(instance.GetAppName().GetStr(), "DArireAPI");
    // Init creates the data, display and info managers. The display manager holds the view, plot
    // and frame-set managers and points back to this instance.
    ASSERT_TRUE(instance.Init());
    VTDataManager* data = instance.GetDataManager();
    VTDisplayManager* display = instance.GetDisplayManager();
    VTInfoHandler* info = instance.GetInfoHandler();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(display->GetViewManager(), nullptr);
    EXPECT_NE(display->GetPlotManager(), nullptr);
    EXPECT_NE(display->GetFrameSetManager(), nullptr);
    EXPECT_NE(data->GetImageManager(), nullptr);
    EXPECT_EQ(display->GetAPIInstance(), &instance);

    // A second Init returns true and keeps the same three objects, so pointers taken after the
    // first Init still match.
    EXPECT_TRUE(instance.Init());
    EXPECT_EQ(instance.GetDataManager(), data);
    EXPECT_EQ(instance.GetDisplayManager(), display);
    EXPECT_EQ(instance.GetInfoHandler(), info);
}

// A handler installed before Init is the one Init keeps (it was replaced and
// leaked once).
TEST(APIInstance, AHandlerSetBeforeInitIsKept) {
    VTDArireAPIInstance instance(1);
    // The handler is handed to the instance, and the test never deletes it.
    VTInfoHandler* handler = new VTInfoHandler();
    instance.SetInfoHandler(handler);
    ASSERT_EQ(instance.GetInfoHandler(), handler);
    // Init keeps the installed handler and still builds the data manager.
    ASSERT_TRUE(instance.Init());
    EXPECT_EQ(instance.GetInfoHandler(), handler);
    EXPECT_NE(instance.GetDataManager(), nullptr);
}

TEST(APIInstance, VersionAndGlobalSwitch) {
    // The major number is the return value, and every out-argument may be null.
    EXPECT_EQ(VTDArireAPIInstance::GetVersion(nullptr, nullptr, nullptr, nullptr), 2);
    int major = 0, minor = 0, build = 0;
    VTString text;
    // With every out-argument given, minor 4, build 21 and the text are written back.
    EXPECT_EQ(VTDArireAPIInstance::GetVersion(&major, &minor, &text, &build), 2);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(build, 21);
    EXPECT_STREQ(text.GetStr(), "2.4Vorn");
    EXPECT_TRUE(VTDArireAPIInstance::GetGlobalSwitch());
}

// ---------------------------------------------------------------------------
// Images

VTRGBImage* NewImage(int id, const char* name = "") {
    // Makes an image that no manager holds yet. The empty default name lets AddImage assign
    // "ID:<id>", as the next test checks.
    VTRGBImage* image = new VTRGBImage();
    image->SetImageID(id);
    image->SetName(name);
    return image;
}

struct FreeIDCase {
    std::vector<int> ids;
    int expected;
};

// {0,1,3} gives 2. {3,1,0} also gives 2, so order does not matter. In {-4,-1,0,2}, negative IDs
// occupy nothing and 1 is the answer. {-2} gives 0.
TEST(ImageManager, FreeImageIDIsTheLowestUnusedNonNegativeID) {
    const FreeIDCase cases[] = {{{}, 0}, {{0, 1, 3}, 2}, {{0, 1, 2}, 3}, {{3, 1, 0}, 2}, {{-4, -1, 0, 2}, 1},
                                {{-2}, 0}};
    for (const FreeIDCase& c : cases) {
        // A fresh manager per case, so IDs from earlier cases never count.
        VTDataImageManager manager;
        int n = 0;
        for (int id : c.ids) {
            // Negative IDs would be replaced when added: plant them afterwards.
            VTRGBImage* image = NewImage(id >= 0 ? id : 100 + n, VTStringFormat("img%d", n).GetStr());
            // AddImage returns the new list index, or -1 when it refuses.
            ASSERT_GE(manager.AddImage(image), 0);
            image->SetImageID(id);
            ++n;
        }
        EXPECT_EQ(manager.GetFreeImageID(), c.expected) << "case with " << c.ids.size() << " images";
    }
}

TEST(ImageManager, AddNamesAndNumbersImagesAndRefusesDuplicates) {
    VTDataImageManager manager;
    VTRGBImage* five = NewImage(5);
    // The first add takes index 0. The empty name becomes "ID:5", and the manager holds the only
    // reference.
    EXPECT_EQ(manager.AddImage(five), 0);
    EXPECT_STREQ(five->GetName().GetStr(), "ID:5");
    EXPECT_EQ(VTRefCountClass::GetRefCount(five), 1);
    EXPECT_EQ(five->GetManagerIndex(), 0);

    VTRGBImage* sameName = NewImage(-1, "ID:5");
    // The test takes its own reference before each refused add and releases it at the end.
    VTRefCountClass::AddRef(sameName);
    // Refused for the name "ID:5", already taken, even though its ID differs.
    EXPECT_EQ(manager.AddImage(sameName), -1);
    EXPECT_EQ(sameName->GetImageID(), 0);  // the ID given on the way stays
    VTRGBImage* sameID = NewImage(5, "other");
    VTRefCountClass::AddRef(sameID);
    // Refused for ID 5, even though its name differs.
    EXPECT_EQ(manager.AddImage(sameID), -1);
    EXPECT_EQ(manager.GetNumImages(), 1);
    // The counter counts only the successful add, not the two refusals.
    EXPECT_EQ(manager.GetChangeCounter(), 1);

    VTRGBImage* second = NewImage(-1);
    // ID -1 takes the lowest free ID, 0, because 5 is in use. It is named "ID:0" and goes to index
    // 1.
    EXPECT_EQ(manager.AddImage(second), 1);
    EXPECT_EQ(second->GetImageID(), 0);
    EXPECT_EQ(manager.FindImageByName("ID:0"), second);
    EXPECT_EQ(manager.FindImageByID(5), five);
    EXPECT_EQ(manager.FindImageIndexByName("nothing"), -1);

    // Removal closes the gap and rewrites the indices.
    VTRefCountClass::AddRef(five);
    // Index 2 is past the end of a two-image list.
    EXPECT_FALSE(manager.RemoveImage(2));
    // Removing index 0 shifts the other image down to 0, and the removed image's index becomes -1.
    EXPECT_TRUE(manager.RemoveImage(0));
    EXPECT_EQ(five->GetManagerIndex(), -1);
    EXPECT_EQ(second->GetManagerIndex(), 0);
    VTIntArray missing(42);
    // This array removes nothing here, yet the call still returns true.
    EXPECT_TRUE(manager.RemoveImages(&missing));
    EXPECT_EQ(manager.GetNumImages(), 1);
    const int counter = manager.GetChangeCounter();
    // Null removes every image and bumps the counter once. The call at 455 finds nothing, returns
    // true and leaves the counter alone.
    EXPECT_TRUE(manager.RemoveImages(nullptr));
    EXPECT_EQ(manager.GetNumImages(), 0);
    EXPECT_EQ(manager.GetChangeCounter(), counter + 1);
    EXPECT_TRUE(manager.RemoveImages(nullptr));
    EXPECT_EQ(manager.GetChangeCounter(), counter + 1);  // nothing to remove

    // Drops the test's own references taken at 426, 430 and 443.
    VTRefCountClass::Release(five);
    VTRefCountClass::Release(sameName);
    VTRefCountClass::Release(sameID);
}

// ---------------------------------------------------------------------------
// Views

TEST(ViewManager, FreeViewIDActiveViewAndRemoval) {
    // The first view added becomes the active one.
    VTViewManager manager(nullptr);
    VTView* v0 = new VTView(0);
    VTView* v2 = new VTView(2);
    EXPECT_EQ(manager.GetActiveView(), nullptr);
    ASSERT_EQ(manager.AddView(v0), 0);
    EXPECT_EQ(manager.GetActiveView(), v0);  // the first view added is active
    EXPECT_TRUE(v0->IsActive());
    EXPECT_EQ(v0->GetViewManager(), &manager);
    ASSERT_EQ(manager.AddView(v2), 1);
    EXPECT_EQ(manager.GetActiveView(), v0);
    // IDs 0 and 2 are taken, so 1 is the lowest gap.
    EXPECT_EQ(manager.GetFreeViewID(), 1);
    VTView duplicate(2);
    // Duplicate ID 2 is refused. The stack object is never taken over by the manager.
    EXPECT_EQ(manager.AddView(&duplicate), -1);

    // Selects by index: true even though index 0 is already active.
    EXPECT_TRUE(manager.SetActiveView(0, false));  // already active
    // Selects by ID. The recent list puts the newest first: 2, then 0.
    EXPECT_TRUE(manager.SetActiveViewByID(2, true));
    EXPECT_FALSE(v0->IsActive());
    EXPECT_TRUE(v2->IsActive());
    EXPECT_EQ(manager.GetActiveViewID(), 2);
    EXPECT_EQ(manager.GetRecentlyActiveViews()[0], 2);
    EXPECT_EQ(manager.GetRecentlyActiveViews()[1], 0);
    EXPECT_FALSE(manager.SetActiveViewByID(7, false));

    // Removing the active last view leaves none active; the view lives on.
    EXPECT_TRUE(manager.RemoveView(v2));
    EXPECT_EQ(manager.GetActiveView(), nullptr);
    EXPECT_EQ(manager.GetActiveViewID(), -1);
    EXPECT_FALSE(manager.RemoveView(v2));
    EXPECT_FALSE(manager.DeleteView(v2));
    delete v2;

    VTView* v1 = new VTView(1);
    VTView* v3 = new VTView(3);
    // v1 takes index 1 after v0. With IDs 0 and 1 now used, the free ID is 2.
    ASSERT_EQ(manager.AddView(v1), 1);
    EXPECT_EQ(manager.GetFreeViewID(), 2);
    ASSERT_EQ(manager.AddView(v3), 2);
    // Index 1 is v1 at this point.
    ASSERT_TRUE(manager.SetActiveView(1, false));
    // Removing an earlier view keeps the active index.
    EXPECT_TRUE(manager.DeleteView(v0));
    EXPECT_EQ(manager.GetActiveViewIndex(), 1);
    EXPECT_EQ(manager.GetActiveView(), v3);
    // A view that only shares an ID with a managed one is not in the list:
    // neither is removed nor deleted.
    VTView* stranger = new VTView(1);
    EXPECT_FALSE(manager.DeleteView(stranger));
    EXPECT_EQ(manager.FindView(1), v1);
    delete stranger;
    // v1 and v3 are deleted with the manager.
}

// ---------------------------------------------------------------------------
// Animation tick, with views that log their drawing and contexts that log
// their swaps.

using CallLog = std::vector<std::string>;

class LoggingContext : public VTRenderContext {
public:
    // Auto-delete is off. TearDown deletes each context after detaching it from its view.
    LoggingContext(CallLog* log, int id) : m_log(log), m_id(id) { SetAutoDelete(false); }
    bool IsValid() const override { return true; }
    void Destroy() override {}
    bool MakeCurrent() override { return true; }
    void DoneCurrent() override {}
    bool IsCurrent() const override { return false; }
    // Logs "swap <id>", so the log shows when each context swapped relative to the draws.
    void SwapBuffers(bool) override { m_log->push_back("swap " + std::to_string(m_id)); }
    VTWindowHandle GetWindow() const override { return 0; }
    VTDeviceContext* GetDeviceContext() const override { return nullptr; }
    bool IsWindowValid() const override { return false; }

private:
    CallLog* m_log;
    int m_id;
};

class LoggingView : public VTView {
public:
    LoggingView(CallLog* log, int id) : VTView(id), m_log(log) {}
    bool Draw(bool noSwap) override {
        // Logs the view ID and the noSwap flag instead of drawing.
        m_log->push_back("draw " + std::to_string(GetID()) + (noSwap ? " noswap" : " swap"));
        return true;
    }

private:
    CallLog* m_log;
};

class InvalidateLog : public VTViewInvalidateDelegate {
public:
    // Records the immediate flag of each Invalidate call, in order.
    void Invalidate(bool immediate) override { calls.push_back(immediate); }
    std::vector<bool> calls;
};

class FakeBackend : public VTTimerBackend {
public:
    // Installs itself as the timer backend for its lifetime. Every SetEvent is counted as one
    // arming and returns IDs 1, 2, 3 and so on.
    FakeBackend() { VTSetTimerBackend(this); }
    ~FakeBackend() override { VTSetTimerBackend(nullptr); }
    unsigned int GetMinPeriod() const override { return 1; }
    unsigned int SetEvent(unsigned int, unsigned int, VTTimerCallback, void*, bool) override {
        ++armed;
        return ++lastID;
    }
    bool KillEvent(unsigned int) override { return true; }
    void PostMessage(void*, unsigned int, uintptr_t, intptr_t) override {}
    int armed = 0;
    unsigned int lastID = 0;
};

// Only its address is used, as the window of the timer control.
int g_window;

class AnimationTick : public ::testing::Test {
protected:
    void SetUp() override {
        auto* timer = new VTTimerControl;
        // Each test's manager gets a new timer control bound to g_window's address.
        timer->SetWindow(&g_window);
        m_manager.SetTimerControl(timer);
    }
    // A view with n single-step frames that runs its animation; the frame
    // change delay 0 makes every tick due.
    LoggingView* AddAnimatedView(int id, int frames) {
        auto* view = new LoggingView(&m_log, id);
        EXPECT_GE(m_manager.AddView(view), 0);
        VTPropertyGroup group(0, 103);
        group.SetInt(3001, frames);
        // The 0 and 103 group with key 3001 sets the frame count from n.
        EXPECT_TRUE(view->GetAnimationControl()->ApplyPropertyGroup(group));
        view->GetAnimationControl()->SetFrameChangeDelay(0, true);
        // The context shares the view's id, so the log pairs each draw with its swap.
        view->SetRenderContext(new LoggingContext(&m_log, id));
        // Views are kept here so TearDown can detach their contexts; the manager deletes the
        // views.
        m_contexts.push_back(view);
        return view;
    }
    void TearDown() override {
        // Runs before m_manager is destroyed, so each context is freed while its view still
        // exists.
        for (VTView* view : m_contexts) delete view->DetachRenderContext();
    }

    // Declared first, so it is destroyed last: the backend stays installed and the log lives until
    // the manager and its views are gone.
    FakeBackend m_backend;
    CallLog m_log;
    VTViewManager m_manager{nullptr};
    std::vector<VTView*> m_contexts;
};

TEST_F(AnimationTick, WithoutViewsNothingHappensAndTheTimerIsNotArmedAgain) {
    // With no views the tick returns false and never arms the timer.
    EXPECT_FALSE(m_manager.AnimationTick());
    EXPECT_EQ(m_backend.armed, 0);
}

TEST_F(AnimationTick, WithoutMasterTheTimerIsArmedAgainOnlyWhileArmed) {
    AddAnimatedView(1, 3);
    // Without a master, only views that are running take part.
    m_manager.SetMasterFollowsActiveView(false);
    // Nothing is running yet, so no arming.
    EXPECT_FALSE(m_manager.AnimationTick());
    EXPECT_EQ(m_backend.armed, 0);

    // Starting the animation arms the timer.
    ASSERT_TRUE(m_manager.GetView(0)->GetAnimationControl()->SetAnimationRunning(true));
    ASSERT_TRUE(m_manager.IsAnimationTimerArmed());
    const int armed = m_backend.armed;
    // A tick with no master rearms once and draws and swaps nothing.
    EXPECT_FALSE(m_manager.AnimationTick());
    EXPECT_EQ(m_backend.armed, armed + 1);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(AnimationTick, AllDueViewsAreDrawnBeforeAnyIsSwapped) {
    // The first view added is active, and it is the master here.
    LoggingView* master = AddAnimatedView(1, 3);
    AddAnimatedView(2, 3);
    AddAnimatedView(3, 3);
    ASSERT_TRUE(master->GetAnimationControl()->SetCurrentAnimationFrame(0));
    ASSERT_TRUE(master->GetAnimationControl()->SetAnimationRunning(true));
    // Clears the log so only the tick's calls are compared.
    m_log.clear();
    const int armed = m_backend.armed;

    EXPECT_TRUE(m_manager.AnimationTick());
    // Every due view is drawn with noswap before any context swaps, and the swaps follow the order
    // of the draws.
    const CallLog expected = {"draw 1 noswap", "draw 2 noswap", "draw 3 noswap", "swap 1", "swap 2", "swap 3"};
    EXPECT_EQ(m_log, expected);
    // The followers took the master's position.
    const int position = master->GetAnimationControl()->GetCurrentAnimationStep();
    EXPECT_EQ(m_manager.GetView(1)->GetAnimationControl()->GetCurrentAnimationStep(), position);
    // Each tick rearms exactly once.
    EXPECT_EQ(m_backend.armed, armed + 1);
}

TEST_F(AnimationTick, WhileAViewNavigatesTheDueViewsAreOnlyQueuedForRedraw) {
    LoggingView* master = AddAnimatedView(1, 3);
    LoggingView* other = AddAnimatedView(2, 3);
    InvalidateLog masterDelegate, otherDelegate;
    master->SetInvalidateDelegate(&masterDelegate);
    other->SetInvalidateDelegate(&otherDelegate);
    ASSERT_TRUE(master->GetAnimationControl()->SetCurrentAnimationFrame(0));
    ASSERT_TRUE(master->GetAnimationControl()->SetAnimationRunning(true));
    // Navigation is started on the second view only.
    ASSERT_TRUE(other->GetNavigationHandler()->StartNavigation(1, 10, 10));
    m_log.clear();

    // The tick still returns true but draws nothing. Each due view gets one Invalidate(false)
    // instead.
    EXPECT_TRUE(m_manager.AnimationTick());
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(masterDelegate.calls, std::vector<bool>{false});
    EXPECT_EQ(otherDelegate.calls, std::vector<bool>{false});
    // Ends the navigation so the view is not left navigating.
    other->GetNavigationHandler()->EndNavigation(false);
}

// ---------------------------------------------------------------------------
// Input pending

bool g_pendingAnswer = false;
void* g_pendingArgument = nullptr;
// Records the argument it receives and returns whatever g_pendingAnswer holds.
bool PendingCallback(void* argument) {
    g_pendingArgument = argument;
    return g_pendingAnswer;
}

TEST(ViewManager, InputPendingAsksTheInstalledCallback) {
    VTViewManager manager(nullptr);
    // With no callback installed the answer is false.
    EXPECT_FALSE(manager.IsInputPending(nullptr));
    manager.SetInputPendingCallback(&PendingCallback);
    int token = 0;
    g_pendingAnswer = true;
    // The argument is passed through unchanged, and the callback's answer is returned.
    EXPECT_TRUE(manager.IsInputPending(&token));
    EXPECT_EQ(g_pendingArgument, &token);
    g_pendingAnswer = false;
    EXPECT_FALSE(manager.IsInputPending(&token));
}

// ---------------------------------------------------------------------------
// Information handler

class CountingHandler : public VTInfoHandler {
public:
    // Records the kind and then forwards to the base, so the trace output the test reads still
    // appears.
    void Message(int kind, const VTString& text) override {
        kinds.push_back(kind);
        VTInfoHandler::Message(kind, text);
    }
    std::vector<int> kinds;
};

TEST(InfoHandler, DebugInformationIsDroppedAndUnknownKindsAreTracedBare) {
    vorntest::ConsoleCapture console;
    CountingHandler handler;
    // Trace output on, so posted messages reach the captured console.
    handler.SetTraceOutput(true);
    // Kind 1 and DebugInfo never reach Message and print nothing.
    VTInfoHandler::Post(&handler, 1, "hidden");
    VTInfoHandler::DebugInfo(&handler, "hidden %d", 1);
    EXPECT_TRUE(handler.kinds.empty());
    // Kind 5 reaches Message and is printed without any prefix. The "%" comes out as written, so
    // Post does not treat its text as a format.
    VTInfoHandler::Post(&handler, 5, "bare 100%");
    // Info formats its arguments under kind 0 and "INFO: ". Warning uses kind 10 and "WARNING: ".
    VTInfoHandler::Info(&handler, "info %d", 7);
    VTInfoHandler::Warning(&handler, "careful");
    EXPECT_EQ(handler.kinds, (std::vector<int>{5, 0, 10}));
    EXPECT_NE(console.Text().find("bare 100%\n"), std::string::npos);
    EXPECT_EQ(console.Text().find(": bare"), std::string::npos);
    EXPECT_NE(console.Text().find("INFO: info 7"), std::string::npos);
    EXPECT_NE(console.Text().find("WARNING: careful"), std::string::npos);
    EXPECT_EQ(console.Text().find("hidden"), std::string::npos);
    // Posting to a null handler only has to return.
    VTInfoHandler::Post(nullptr, 0, "null handler");
}

}  // namespace
