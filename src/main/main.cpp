// TODO: the start-up work builds the program's entry (InitializeEverything and the frame loop).
int main()
{
    return 0;
}
