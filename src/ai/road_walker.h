#pragma once
// road_walker: the search behind an AI car's road probes. From the road segments listed in the
// world grid within 25 m of a point it walks the network ahead along each candidate start, best
// start first, and scores the ends a future and a far distance away by how well they continue the
// direction of travel; the lowest score wins. Bounded: about 10 end evaluations and 32 path walks
// per search. Lives on the stack for one search; allocates nothing once its scratch lists are
// warm. Main thread only; needs the road network and the world grid.
#include "base/umath.h"
#include "world/road_nav.h"

#include <cstdint>
#include <vector>

// A place on the road network.
struct path_spot
{
    short segmentindex = 0;
    int nodeind = 1;         // end the travel heads to: 1 along the segment's own direction, 0 against it
    float param = 0.0f;      // 0..1 along the travel, the navigator's segment time
    float laneoffset = 0.0f; // m right of the travel

    // The navigator on the spot at the segment's start control point, at the spot's lane.
    void init_nav(WRoadNav &nav) const;
    // The navigator on the spot, its lane taken from the point and snapped to a selectable one.
    void init_nav(WRoadNav &nav, const UMath::Vector3 &point) const;
    // The spot a navigator stands on.
    static path_spot of(const WRoadNav &nav);
};

class road_walker
{
  public:
    static constexpr float kStartRadius = 25.0f; // m around the start the grid is searched
    static constexpr int kMaxEvaluates = 9;      // evaluations begun while the count is at most this
    static constexpr int kMaxWalkAllPaths = 31;  // path walks begun while the count is at most this

    struct start_record
    {
        float score;
        path_spot spot;
        UMath::Vector3 point;
        bool operator<(const start_record &o) const { return score < o.score; }
    };

    road_walker();

    void set_race_routes(bool on) { raceroutes = on; }
    // The search: true when some end was accepted. dir need not be unit; futuredist and
    // targetdist in m (targetdist > 0).
    bool walk_road(const UMath::Vector3 &start, const UMath::Vector3 &dir, float futuredist, float targetdist,
                   short prevfuture, int prevnodeind);
    const path_spot &get_best_start_spot() const { return beststartspot; }
    const path_spot &get_best_future_spot() const { return bestfuturespot; }
    const path_spot &get_best_target_spot() const { return besttargetspot; }
    int get_num_walk_all_paths() const { return numwalkallpaths; }
    int get_num_evaluates() const { return numevaluates; }
    float get_best_score() const { return bestscore; }

  private:
    bool gather_starts(const UMath::Vector3 &start);
    bool score_start(short segment, const UMath::Vector3 &start, start_record &out);
    bool within_budget() const { return numevaluates <= kMaxEvaluates && numwalkallpaths <= kMaxWalkAllPaths; }
    void walk_all_paths(const path_spot &start, float futuredist, float targetdist, bool coppenalty);
    void walk_junction(const WRoadSegment &left, unsigned int node, float future, float far, bool coppenalty);
    void evaluate_end(const path_spot &targetspot, bool coppenalty);

    bool raceroutes;
    float bestscore;
    path_spot beststartspot, bestfuturespot, besttargetspot;
    UMath::Vector3 direction;
    UMath::Vector3 futurepoint, targetpoint;
    short previousfutures[2];
    float futurescale;
    path_spot futurespot, startspot;
    UMath::Vector3 startpoint;
    float startscore;
    int numwalkallpaths, numevaluates;
    WRoadNav mScratch; // the start, end and future navigators in turn
    WRoadNav mFutureNav;
    std::vector<start_record> mStarts;
    std::vector<uint16_t> mCandidates;
};
