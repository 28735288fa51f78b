local Point = {}
Point.__index = Point
function Point.new() return setmetatable({ x = nil, y = nil }, Point) end
function Point:dist2() return self.x * self.x + self.y * self.y end
local t0 = os.clock()
local s = 0
for i = 1, 100000 do
  local p = Point.new()
  p.x = i % 100
  p.y = 3
  s = s + p:dist2()
end
print("time " .. (os.clock() - t0) .. " check " .. s)
