// A shared library without ZNTPlug, for the plug-in tool's refusal.
extern "C" int ZNTPlugin(void)
{
    return 0;
}
