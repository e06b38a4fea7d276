/*
 * Checks the animation singleton, its pooled controllers and its curves by driving an engine on a
 * virtual clock. A typical test starts an animation with DoAnimate(), advances time with RunFor(),
 * then compares the node's values and looks for the controller in the pool or the active list. Run
 * times are chosen a little past an end or a turning point, so that a frame's rounding does not
 * decide the result. The last group writes curve files to a temporary folder and reads them back
 * by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "ui/animation_2d.h"

using ui::Animation2D;
using ui::AnimationCurve;
using ui::AnimationMode;
using ui::KestoAnimationCurve;
using ui::TweenController;
using ui::Vec3;

namespace {

// Members are built in the order declared: the engine needs the clock, and the node needs the
// engine's scene layer.
struct AnimationFixture : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    Animation2D& anim = Animation2D::Instance();
    engine::Node* node = engine.SceneLayer().Add<engine::Node>("obj");

    // Compares pointers, so the tests can follow one particular controller between the pool and
    // the active list.
    bool InPool(TweenController* c) const {
        return std::find(anim.pool.begin(), anim.pool.end(), c) != anim.pool.end();
    }
    bool Active(TweenController* c) const {
        return std::find(anim.activeAnimationsTweens.begin(), anim.activeAnimationsTweens.end(),
                         c) != anim.activeAnimationsTweens.end();
    }
};

// Asking for 100 controllers yields 30, numbered from 1. The repeated call must leave the counter
// alone.
TEST_F(AnimationFixture, CachingFillsThePoolOncePerRunAtMostThirty) {
    anim.CacheAnimation2D(100);
    EXPECT_EQ(anim.pool.size(), 30u);
    EXPECT_EQ(anim.Counter, 30);
    EXPECT_EQ(anim.pool.front()->Name(), "TweenController_1");
    anim.CacheAnimation2D(100);
    EXPECT_EQ(anim.Counter, 30) << "a second call creates none";
    EXPECT_EQ(&Animation2D::Instance(), &anim);
}

TEST_F(AnimationFixture, PoolHandsOutFromTheFrontAndTakesBackOnce) {
    anim.CacheAnimation2D(2);
    TweenController* first = anim.pool.front();
    EXPECT_EQ(anim.GetFromPool(), first);
    EXPECT_EQ(anim.pool.size(), 1u);
    anim.DeactivateAndAddToPool(first);
    anim.DeactivateAndAddToPool(first);
    EXPECT_EQ(anim.pool.size(), 2u) << "already pooled: nothing";
    EXPECT_EQ(anim.pool.back(), first);
    // Two controllers are in the pool again, so these two calls empty it and the third has to
    // create number 3.
    anim.GetFromPool();
    anim.GetFromPool();
    TweenController* fresh = anim.GetFromPool();
    EXPECT_EQ(fresh->Name(), "TweenController_3") << "an empty pool makes a new one";
}

TEST_F(AnimationFixture, SingleMoveEndsExactlyAtTheTargetAndReturnsItsController) {
    node->SetPosition({100, 200});
    TweenController* c = anim.DoAnimate(*node, {300, 600, 0}, AnimationMode::LocalPosition, false,
                                        0, KestoAnimationCurve(), 2);
    EXPECT_TRUE(Active(c));
    // Even with a delay of 0 the controller is still waiting right after the call; time has to
    // advance before it moves anything.
    EXPECT_TRUE(c->Waiting());
    engine.RunFor(1.0);
    // Halfway through the default curve the node is halfway along, at (200, 400). The curve's
    // slope there is 1.5, so x moves at 150 units a second and 3 units allow 0.02 s. Twice the
    // distance in y gets twice the tolerance.
    EXPECT_NEAR(node->Position().x, 200, 3);
    EXPECT_NEAR(node->Position().y, 400, 6);
    engine.RunFor(1.1);
    EXPECT_EQ(node->Position(), (engine::Vec2{300, 600}));
    EXPECT_TRUE(InPool(c));
    EXPECT_FALSE(Active(c));
    EXPECT_FALSE(c->Running());

    TweenController* again = anim.DoAnimate(*node, {0, 0, 0}, AnimationMode::LocalPosition, false,
                                            0, KestoAnimationCurve(), 1);
    EXPECT_EQ(again, c) << "the pooled controller is reused";
    EXPECT_EQ(anim.Counter, 1);
}

TEST_F(AnimationFixture, RepeatingScaleGoesBackAndForthWithoutEnd) {
    TweenController* c = anim.DoAnimate(*node, {2, 2, 1}, AnimationMode::LocalScale, true, 0,
                                        KestoAnimationCurve(), 1);
    // The curve is flat at the turning points, so 0.02 s past the end of a leg shifts the scale by
    // only about 0.001.
    engine.RunFor(1.02);
    EXPECT_NEAR(node->Scale().x, 2, 0.01);
    engine.RunFor(1.0);
    EXPECT_NEAR(node->Scale().x, 1, 0.01);
    EXPECT_NEAR(node->Scale().y, 1, 0.01);
    // Now 2.52 s in, so the third leg is at 0.52. The curve gives about 0.53 there, a scale near
    // 1.53, inside both bounds.
    engine.RunFor(0.5);
    EXPECT_GT(node->Scale().x, 1.3f) << "forward again on the third leg";
    EXPECT_LT(node->Scale().x, 1.7f);
    engine.RunFor(100);
    EXPECT_TRUE(Active(c));
    EXPECT_TRUE(c->Running());
    EXPECT_GE(c->Loops, 100);
}

TEST_F(AnimationFixture, StopAllOfANodeStopsEachOfItsAnimationsWhereTheyAre) {
    auto* other = engine.SceneLayer().Add<engine::Node>("other");
    TweenController* move = anim.DoAnimate(*node, {500, 500, 0}, AnimationMode::LocalPosition, true,
                                           0, KestoAnimationCurve(), 1);
    TweenController* spin = anim.DoAnimate(*node, {0, 0, 90}, AnimationMode::LocalEulerAngles,
                                           false, 0.2f, KestoAnimationCurve(), 4);
    TweenController* kept = anim.DoAnimate(*other, {2, 2, 1}, AnimationMode::LocalScale, false, 0,
                                           KestoAnimationCurve(), 4);
    // By now the spin is past its 0.2 s delay and 0.3 s into its turn, so the stop meets two
    // running animations of the node.
    engine.RunFor(0.5);
    engine::Vec2 where = node->Position();
    float angle = node->Rotation();
    anim.StopAndRemoveAllAnimations(*node);
    EXPECT_TRUE(InPool(move));
    EXPECT_TRUE(InPool(spin));
    EXPECT_TRUE(Active(kept));
    engine.RunFor(1);
    EXPECT_EQ(node->Position(), where);
    EXPECT_EQ(node->Rotation(), angle);
    // The other node must keep moving: at 1.5 s of 4 its curve has reached about 0.32, well over
    // the bound.
    EXPECT_GT(other->Scale().x, 1.01f);
}

TEST_F(AnimationFixture, NodeDestroyedDuringTheDelayNeverStarts) {
    TweenController* c = anim.DoAnimate(*node, {1, 1, 0}, AnimationMode::LocalPosition, false, 1,
                                        KestoAnimationCurve(), 1);
    // The node goes while the controller is still in its 1 s delay. Running 1.1 s passes the
    // moment at which it would have started.
    engine.SceneLayer().DestroyChild(node);
    engine.RunFor(1.1);
    EXPECT_TRUE(InPool(c));
    EXPECT_FALSE(Active(c));
    EXPECT_FALSE(c->Running());
}

TEST_F(AnimationFixture, NodeDestroyedWhileRunningReturnsItsController) {
    TweenController* c = anim.DoAnimate(*node, {1, 1, 0}, AnimationMode::LocalPosition, true, 0,
                                        KestoAnimationCurve(), 1);
    engine.RunFor(0.3);
    // Makes sure the destruction really hits a running animation, not one that is still waiting. A
    // single frame must then be enough to return the controller.
    ASSERT_TRUE(c->Running());
    engine.SceneLayer().DestroyChild(node);
    engine.Frame();
    EXPECT_TRUE(InPool(c));
}

TEST_F(AnimationFixture, AngleTargetsAreNormalisedBeforeAnimating) {
    node->SetRotation(0);
    // The target 270 becomes -90, so half time lies at -45. Turning toward 270 instead would give
    // +135 and fail the check.
    TweenController* c = anim.DoAnimate(*node, {0, 0, 270}, AnimationMode::LocalEulerAngles, false,
                                        0, KestoAnimationCurve(), 1);
    engine.RunFor(0.5);
    EXPECT_LT(node->Rotation(), -30) << "turns the short way, toward -90";
    engine.RunFor(0.6);
    EXPECT_FLOAT_EQ(node->Rotation(), -90);
    EXPECT_EQ(c->ActualTo, (Vec3{0, 0, -90}));
}

TEST_F(AnimationFixture, WorldModesAccountForTheParent) {
    auto* parent = engine.SceneLayer().Add<engine::Node>("parent");
    parent->SetRect({100, 50, 400, 400});
    auto* child = parent->Add<engine::Node>("child");
    // The parent starts at (100, 50), so the world target (300, 250) is the local position (200,
    // 200). Read() in the same mode has to give the world value back.
    anim.DoAnimate(*child, {300, 250, 0}, AnimationMode::Position, false, 0, KestoAnimationCurve(),
                   0.5f);
    engine.RunFor(0.6);
    EXPECT_EQ(child->Position(), (engine::Vec2{200, 200}));
    EXPECT_EQ(TweenController::Read(*child, AnimationMode::Position), (Vec3{300, 250, 0}));
}

TEST_F(AnimationFixture, StoppedGameTimeStopsAnimations) {
    anim.DoAnimate(*node, {100, 0, 0}, AnimationMode::LocalPosition, false, 0,
                   KestoAnimationCurve(), 1);
    engine.RunFor(0.5);
    float x = node->Position().x;
    // Frames go on at time scale 0 but must not move the node. Afterwards 0.6 s covers the 0.5 s
    // still left, which shows that the pause used up none of the duration.
    clock.SetTimeScale(0);
    for (int i = 0; i < 30; ++i) {
        engine.Frame();
    }
    EXPECT_EQ(node->Position().x, x);
    clock.SetTimeScale(1);
    engine.RunFor(0.6);
    EXPECT_EQ(node->Position().x, 100);
}

TEST(AngleFormatTest, AboveTheThresholdLosesATurn) {
    // 180.9 stays and 181 becomes -179, so the threshold lies between them and not at 180 itself.
    // Just one turn is taken off: 540 gives 180.
    const std::pair<float, float> cases[] = {{270, -90},       {181, -179}, {180.5f, 180.5f},
                                             {180.9f, 180.9f}, {360, 0},    {-10, -10},
                                             {540, 180}};
    for (auto [in, out] : cases) {
        EXPECT_FLOAT_EQ(TweenController::ChangeToMyFormatFloat(in), out) << in;
    }
    EXPECT_EQ(TweenController::ChangeToMyFormat({270, 90, 200}), (Vec3{-90, 90, -160}));
}

TEST(AnimationCurveTest, DefaultEasesInAndOutAndKeysClampOutside) {
    KestoAnimationCurve curve;
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        // The expected ease is 3t² - 2t³, which at 0.25 is 0.1875 - 0.03125 = 0.15625.
        float expected = 3 * t * t - 2 * t * t * t;
        EXPECT_NEAR(curve.Curve_X.Evaluate(t), expected, 1e-6) << t;
        EXPECT_NEAR(curve.Curve_Z.Evaluate(t), expected, 1e-6) << t;
    }
    EXPECT_EQ(curve.Curve_Y.Evaluate(-1), 0);
    EXPECT_EQ(curve.Curve_Y.Evaluate(2), 1);
    EXPECT_NEAR(AnimationCurve::Linear().Evaluate(0.3f), 0.3f, 1e-6);
    // A curve without keys evaluates to 0.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

TEST_F(AnimationFixture, DeviationScalesTheInnerKeysOfEachAxis) {
    AnimationCurve overshoot({{0, 0}, {0.5f, 1.2f}, {1, 1}});
    // The last argument scales the middle key's 1.2 for each axis: by 2 to 2.4, by 0.5 to 0.6, by
    // 1 to 1.2. The end key stays at 1, so the move still finishes on its target.
    TweenController* c = anim.DoAnimate(*node, {100, 100, 0}, AnimationMode::LocalPosition, false,
                                        0, KestoAnimationCurve(overshoot), 1, {2, 0.5f, 1});
    EXPECT_FLOAT_EQ(c->_aisAnimationCurve.Curve_X.Evaluate(0.5f), 2.4f);
    EXPECT_FLOAT_EQ(c->_aisAnimationCurve.Curve_Y.Evaluate(0.5f), 0.6f);
    EXPECT_FLOAT_EQ(c->_aisAnimationCurve.Curve_Z.Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(c->_aisAnimationCurve.Curve_X.Evaluate(1), 1) << "end keys unchanged";
    EXPECT_FLOAT_EQ(c->aisAnimationCurve.Curve_X.Evaluate(0.5f), 1.2f) << "template untouched";
}

TEST(AnimationDataTest, NamedCurvesLoadAndBadFilesAreSkipped) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    fs::path root = fs::temp_directory_path() / ("anim_data_" + std::to_string(::getpid()));
    fs::create_directories(root / "KestoData" / "AnimationData");
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // before anything loads it.
    std::ofstream(root / "KestoData" / "AnimationData" / "a.json")
        << R"({"name": "Pop", "keys": [[0, 0, 0, 0], [0.6, 1.3, 0, 0], [1, 1, 0, 0]]})";
    // Here each axis has its own key list, and a key may have just a time and a value; the file
    // above uses one list and four numbers a key.
    std::ofstream(root / "KestoData" / "AnimationData" / "b.json")
        << R"({"name": "Axes", "x": [[0, 0], [1, 1]], "y": [[0, 1], [1, 0]], "z": [[0, 0]]})";
    std::ofstream(root / "KestoData" / "AnimationData" / "c.json")
        << R"({"name": "Broken", "keys")";
    std::ofstream(root / "KestoData" / "AnimationData" / "d.json") << R"({"name": "NoKeys"})";

    engine::VirtualClock clock;
    engine::Engine engine(clock);
    Animation2D& anim = Animation2D::Instance();
    // Set before the caching call and the lookups, which have to find the files under this folder.
    anim.animationDataRoot = root.string();
    anim.CacheAnimation2D(3);
    const KestoAnimationCurve* pop = anim.GetKestoAnimationCurveOfName("Pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_FLOAT_EQ(pop->Curve_Y.Evaluate(0.6f), 1.3f);
    const KestoAnimationCurve* axes = anim.GetKestoAnimationCurveOfName("Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_FLOAT_EQ(axes->Curve_Y.Evaluate(0), 1);
    EXPECT_EQ(anim.GetKestoAnimationCurveOfName("Broken"), nullptr);
    EXPECT_EQ(anim.GetKestoAnimationCurveOfName("NoKeys"), nullptr);
    // The file cut off mid-object and the one without keys must add no entry, not even an empty
    // curve.
    EXPECT_EQ(anim.predefinedCurves.size(), 2u);
    fs::remove_all(root);
}

}  // namespace
