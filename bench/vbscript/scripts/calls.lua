local function add(a, b) return a + b end
local Acc = {}
Acc.__index = Acc
function Acc:put(v) self.total = self.total + v end
local o = setmetatable({ total = 0 }, Acc)
local t0 = os.clock()
local s = 0
for i = 1, 300000 do
  s = add(s, i)
  o:put(i)
end
print("time " .. (os.clock() - t0) .. " check " .. (s + o.total))
