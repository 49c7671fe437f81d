#pragma once

#include <juce_core/juce_core.h>

// The six parameters' IDs and display names, in control order:
// Toy, Bit, Filter, Input, Mix, Output. Each source file holds its own copy.
namespace ParameterIDs
{
    static const juce::String toy    { "param_toy" };
    static const juce::String bit    { "param_bit" };
    static const juce::String filter { "param_filter" };
    static const juce::String input  { "input" };
    static const juce::String mix    { "mix" };
    static const juce::String output { "output" };
}

namespace ParameterNames
{
    static const juce::String toy    { "Toy" };
    static const juce::String bit    { "Bit" };
    static const juce::String filter { "Filter" };
    static const juce::String input  { "Input" };
    static const juce::String mix    { "Mix" };
    static const juce::String output { "Output" };
}
