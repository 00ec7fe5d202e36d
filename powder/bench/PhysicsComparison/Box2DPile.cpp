// The workload in Box2D 2.4.1: one circle body per ball, a soft distance joint per spring whose
// stiffness and damping come from b2LinearStiffness (the spring's K and D turned into the frequency
// and damping ratio of the pair's reduced mass), and a static box of the segment's thickness per
// segment. Balls of one bar share a negative filter group. 8 velocity and 3 position iterations;
// sleeping is off, as in the other engines, so a resting pile costs what a moving one does.
#include "powder/bench/PhysicsComparison/PileEngines.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kPi = 3.14159265f;

b2Vec2 ToBox2D(const TPileVec& v)
{
    return b2Vec2(v.x, v.y);
}

float ReducedMass(const b2Body& a, const b2Body& b)
{
    return a.GetMass() * b.GetMass() / (a.GetMass() + b.GetMass());
}

class Box2DPile final : public IPileEngine
{
public:
    explicit Box2DPile(const TPileWorkload& work) : m_World(b2Vec2(0.0f, -TPileWorkload::kGravity))
    {
        m_World.SetAllowSleeping(false);
        AddSegments(work);
        AddBalls(work);
        AddSprings(work);
    }

    void Step() override { m_World.Step(TPileWorkload::kStepTime, kVelocityIterations, kPositionIterations); }

    void ReadPositions(std::vector<TPileVec>& positions) override
    {
        positions.resize(m_Bodies.size());
        for (std::size_t i = 0; i < m_Bodies.size(); ++i)
        {
            const b2Vec2& p = m_Bodies[i]->GetPosition();
            positions[i] = {p.x, p.y};
        }
    }

private:
    void AddSegments(const TPileWorkload& work)
    {
        b2BodyDef def;
        b2Body* pGround = m_World.CreateBody(&def);
        for (const TPileSegment& s : work.segments)
        {
            const b2Vec2 from = ToBox2D(s.from);
            const b2Vec2 to = ToBox2D(s.to);
            const b2Vec2 along = to - from;
            b2PolygonShape box;
            box.SetAsBox(0.5f * along.Length(), s.fRadius, 0.5f * (from + to), std::atan2(along.y, along.x));
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.friction = TPileWorkload::kFriction;
            pGround->CreateFixture(&fixture);
        }
    }

    void AddBalls(const TPileWorkload& work)
    {
        for (const TPileBall& ball : work.balls)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = ToBox2D(ball.pos);
            b2Body* pBody = m_World.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = ball.fRadius;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.density = ball.fMass / (kPi * ball.fRadius * ball.fRadius);
            fixture.friction = TPileWorkload::kFriction;
            fixture.filter.groupIndex = static_cast<int16>(-(ball.nBody + 1));
            pBody->CreateFixture(&fixture);
            m_Bodies.push_back(pBody);
        }
    }

    void AddSprings(const TPileWorkload& work)
    {
        for (const TPileSpring& s : work.springs)
        {
            b2Body* pA = m_Bodies[static_cast<std::size_t>(s.nBall0)];
            b2Body* pB = m_Bodies[static_cast<std::size_t>(s.nBall1)];
            b2DistanceJointDef def;
            def.Initialize(pA, pB, pA->GetPosition(), pB->GetPosition());
            def.length = s.fRestLength;
            // Limits apart from the rest length make the joint a spring instead of a rod.
            def.minLength = 0.0f;
            def.maxLength = FLT_MAX;
            const float fMass = ReducedMass(*pA, *pB);
            const float fOmega = std::sqrt(s.fK / fMass);
            b2LinearStiffness(def.stiffness, def.damping, fOmega / (2.0f * kPi),
                              s.fD / (2.0f * fMass * fOmega), pA, pB);
            m_World.CreateJoint(&def);
        }
    }

    b2World m_World;
    std::vector<b2Body*> m_Bodies;
};

} // namespace

std::unique_ptr<IPileEngine> MakeBox2DPile(const TPileWorkload& work, std::string& error)
{
    if (work.bodies.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    {
        error = "more bodies than Box2D's filter groups can tell apart";
        return nullptr;
    }
    return std::make_unique<Box2DPile>(work);
}
