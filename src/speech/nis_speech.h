#pragma once
// The police radio's dispatcher as the arrest cut-scene reaches it.
// TODO: the police radio work completes this (the dispatcher of the sound AI speaks its reply to
// the arrest); until then only the replies asked for are counted. Main thread only.
struct JVXDispatch
{
    static void ArrestReply() { ++mNumArrestReplies; }
    static inline int mNumArrestReplies = 0;
};
