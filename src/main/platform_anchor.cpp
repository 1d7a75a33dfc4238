// Keeps the platform library a real archive before it holds any adapter.
namespace kilnmoth {
int platform_anchor() { return 0; }
}  // namespace kilnmoth
