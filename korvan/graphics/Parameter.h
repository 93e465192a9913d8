// One named constant of a program, set on every stage that uses it. Array setters take the number of
// elements, not of scalars.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan/graphics/SamplerState.h"
#include "korvan/graphics/Texture.h"
#include "korvan/math/Matrix3.h"
#include "korvan/math/Matrix4.h"
#include "korvan/math/Vector2t.h"
#include "korvan/math/Vector3t.h"
#include "korvan/math/Vector4t.h"

namespace Korvan
{
namespace Graphics
{

class Parameter : public Object
{
public:
    Parameter() {}
    virtual ~Parameter() {}

    virtual String GetName() = 0;
    virtual ParameterType GetType() = 0;
    // The array length of the constant, 1 for a non-array.
    virtual int GetElementCount() = 0;
    // Whether any stage of the program has the constant; the setters of an invalid parameter do nothing.
    virtual bool IsValid() = 0;

    virtual void SetTextureArray(int count, Texture** textures, SamplerState** states) = 0;
    // With the default sampling of SamplerStateDescriptor.
    virtual void SetTextureArray(int count, Texture** textures) = 0;
    virtual void SetTexture(Texture* texture, SamplerState* state) = 0;
    virtual void SetTexture(Texture* texture) = 0;

    virtual void SetFloatArray(int count, const float* values) = 0;
    virtual void SetFloat2Array(int count, const Math::Vector2t<float>* values) = 0;
    virtual void SetFloat3Array(int count, const Math::Vector3t<float>* values) = 0;
    virtual void SetFloat4Array(int count, const Math::Vector4t<float>* values) = 0;
    virtual void SetIntArray(int count, const int* values) = 0;
    virtual void SetInt2Array(int count, const Math::Vector2t<int>* values) = 0;
    virtual void SetInt3Array(int count, const Math::Vector3t<int>* values) = 0;
    virtual void SetInt4Array(int count, const Math::Vector4t<int>* values) = 0;
    // Booleans held in 32-bit ints.
    virtual void SetBoolArray(int count, const int* values) = 0;
    virtual void SetBool2Array(int count, const Math::Vector2t<int>* values) = 0;
    virtual void SetBool3Array(int count, const Math::Vector3t<int>* values) = 0;
    virtual void SetBool4Array(int count, const Math::Vector4t<int>* values) = 0;
    // 2x2 matrices of 4 floats each, transposed on upload like the larger ones.
    virtual void SetMatrix2Array(int count, const float* matrices) = 0;
    virtual void SetMatrix3Array(int count, const Math::Matrix3* matrices) = 0;
    virtual void SetMatrix4Array(int count, const Math::Matrix4* matrices) = 0;
};

} // namespace Graphics
} // namespace Korvan
